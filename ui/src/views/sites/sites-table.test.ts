import { describe, expect, it } from "vitest";
import { makeApi } from "../../lib/api";
import { confirmDialog } from "../../lib/native";
import { deferred, failure, fakeNative, settle, type Reply } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import { SitesTable } from "./sites-table.svelte";

function setup(
  replies: Record<string, Reply>,
  clipboard: (t: string) => Promise<void> = async () => {},
) {
  const native = fakeNative({ tunnel_list: [], dev_list: [], ...replies });
  const toasts: string[] = [];
  const copied: string[] = [];
  const changes = { count: 0 };
  const table = new SitesTable({
    api: makeApi(native.invoke),
    notify: (t) => toasts.push(t),
    confirm: (message) => confirmDialog(native.invoke, message),
    onchange: () => void changes.count++,
    clipboard: {
      write: async (t) => {
        copied.push(t);
        await clipboard(t);
      },
    },
  });
  const state = {
    get tunnels() {
      return table.tunnels;
    },
    get dev() {
      return table.devSites;
    },
    devBusy: {
      get shop() {
        return table.actions.busy("dev:shop");
      },
    },
    shareBusy: {
      get "shop.test"() {
        return table.actions.busy("share:shop.test");
      },
    },
  };
  return { native, toasts, copied, changes, state, table };
}

const shop = site("shop");
const tunnel = (host: string, url: string) => ({
  site: host,
  public_url: url,
  started_at_ms: 0,
  request_count: 0,
});

describe("sites table poll", () => {
  it("rebuilds the tunnel map and dev list; a failure keeps the previous value", async () => {
    const { native, state, table } = setup({
      tunnel_list: [tunnel("shop.test", "https://a.share.example")],
      dev_list: ["shop"],
    });
    await table.poll();
    expect(state.tunnels).toEqual({ "shop.test": "https://a.share.example" });
    expect(state.dev).toEqual(["shop"]);
    native.replies.tunnel_list = failure("daemon unreachable: x");
    native.replies.dev_list = [];
    await table.poll();
    expect(state.tunnels).toEqual({ "shop.test": "https://a.share.example" });
    expect(state.dev).toEqual([]);
    native.replies.tunnel_list = [];
    native.replies.dev_list = failure("x");
    await table.poll();
    expect(state.tunnels).toEqual({});
    expect(state.dev).toEqual([]);
  });
});

describe("sites table actions", () => {
  // control → command sent and what follows on success and on failure
  const actions: {
    name: string;
    run: (t: SitesTable) => Promise<void>;
    cmd: string;
    args: object;
  }[] = [
    {
      name: "HTTPS on",
      run: (t) => t.toggleSecure(shop),
      cmd: "secure_site",
      args: { name: "shop", enable: true },
    },
    {
      name: "HTTPS off",
      run: (t) => t.toggleSecure({ ...shop, secure: true }),
      cmd: "secure_site",
      args: { name: "shop", enable: false },
    },
    {
      name: "PHP select",
      run: (t) => t.isolate(shop, "8.4"),
      cmd: "isolate_site",
      args: { name: "shop", version: "8.4" },
    },
    {
      name: "Node select",
      run: (t) => t.setNode(shop, "22"),
      cmd: "site_node",
      args: { name: "shop", version: "22" },
    },
    {
      name: "Node select —",
      run: (t) => t.setNode(shop, ""),
      cmd: "site_node",
      args: { name: "shop", version: null },
    },
    {
      name: "restart container",
      run: (t) => t.container({ ...shop, docker: true, docker_id: "c0ffee" }, "restart"),
      cmd: "docker_control",
      args: { id: "c0ffee", action: "restart" },
    },
  ];
  it.each(actions)("$name: toast and refresh, or the error unchanged", async (c) => {
    const ok = setup({ [c.cmd]: "done: shop" });
    await c.run(ok.table);
    expect(ok.native.calls.at(-1)).toEqual({ cmd: c.cmd, args: c.args });
    expect(ok.toasts).toEqual(["done: shop"]);
    expect(ok.changes.count).toBe(1);

    const bad = setup({ [c.cmd]: failure("invalid args `name` for command `x`: boom") });
    await c.run(bad.table);
    expect(bad.toasts).toEqual(["invalid args `name` for command `x`: boom"]);
    expect(bad.changes.count).toBe(0);
  });

  it("container buttons do nothing for a site without a container id", async () => {
    const { native, table } = setup({ docker_control: "x" });
    await table.container({ ...shop, docker: true }, "stop");
    expect(native.calls).toEqual([]);
  });

  it.each([
    { running: [], cmd: "dev_start" },
    { running: ["shop"], cmd: "dev_stop" },
  ])("⚡ with dev list $running sends $cmd, busy until it answers", async ({ running, cmd }) => {
    const gate = deferred();
    const { native, state, table, toasts } = setup({
      dev_list: running,
      [cmd]: () => gate.promise,
    });
    await table.poll();
    const run = table.dev(shop);
    expect(state.devBusy.shop).toBe(true);
    gate.resolve("dev " + cmd);
    await run;
    expect(state.devBusy.shop).toBe(false);
    expect(toasts).toEqual(["dev " + cmd]);
    expect(native.calls.find((c) => c.cmd === cmd)?.args).toEqual({ site: "shop" });
    await settle();
    expect(native.commands().filter((c) => c === "tunnel_list")).toHaveLength(2);
  });

  it("⚡ failure is shown and clears the busy flag", async () => {
    const { state, table, toasts } = setup({ dev_start: failure("no package.json") });
    await table.dev(shop);
    expect(toasts).toEqual(["no package.json"]);
    expect(state.devBusy.shop).toBe(false);
  });

  it.each([
    { list: [tunnel("shop.test", "https://x1.share.example")], url: "https://x1.share.example" },
    { list: [], url: "" },
  ])("sharing copies the first tunnel's URL ($url)", async ({ list, url }) => {
    const { native, table, toasts, copied, state } = setup({ tunnel_start: list });
    await table.share(shop);
    expect(native.calls[0]).toEqual({
      cmd: "tunnel_start",
      args: { site: "shop", subdomain: null, basicAuth: null },
    });
    expect(copied).toEqual([url]);
    expect(toasts).toEqual([`Sharing shop.test → ${url} (copied)`]);
    expect(state.shareBusy["shop.test"]).toBe(false);
  });

  it("sharing does not claim the URL was copied when the clipboard refuses", async () => {
    const { table, toasts } = setup(
      { tunnel_start: [tunnel("shop.test", "https://y")] },
      async () => {
        throw new Error("denied");
      },
    );
    await table.share(shop);
    expect(toasts).toEqual(["Sharing shop.test → https://y"]);
  });

  it("a shared site stops its tunnel by host name", async () => {
    const { native, table, toasts } = setup({
      tunnel_list: [tunnel("shop.test", "https://y")],
      tunnel_stop: "tunnel stopped",
    });
    await table.poll();
    await table.share(shop);
    expect(native.calls.find((c) => c.cmd === "tunnel_stop")?.args).toEqual({ site: "shop.test" });
    expect(toasts).toEqual(["tunnel stopped"]);
  });

  it("a failed share shows the error and does not poll", async () => {
    const { native, table, toasts } = setup({ tunnel_start: failure("tunnel: quota") });
    await table.share(shop);
    await settle();
    expect(toasts).toEqual(["tunnel: quota"]);
    expect(native.commands()).toEqual(["tunnel_start"]);
  });

  it.each([
    { answer: "Ok", sent: ["plugin:dialog|message", "forget_site"], changes: 1 },
    { answer: "Cancel", sent: ["plugin:dialog|message"], changes: 0 },
  ])("remove answered $answer", async ({ answer, sent, changes }) => {
    const r = setup({ "plugin:dialog|message": answer, forget_site: "forgot shop" });
    await r.table.forget(shop);
    expect(r.native.commands()).toEqual(sent);
    expect(r.native.calls[0].args).toEqual({
      message:
        "Remove shop.test from the list?\n\nThe project files in /home/dev/Code/shop are kept — this only hides it from Pelto.",
      buttons: "OkCancel",
    });
    expect(r.changes.count).toBe(changes);
  });

  it("reveal drops a failure", async () => {
    const { native, table, toasts } = setup({ open_path: failure("spawn failed") });
    table.reveal(shop);
    await settle();
    expect(native.calls).toEqual([{ cmd: "open_path", args: { path: "/home/dev/Code/shop" } }]);
    expect(toasts).toEqual([]);
  });
});
