import { describe, expect, it, vi } from "vitest";
import { makeApi } from "../../lib/api";
import { failure, fakeNative, type Reply } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import type { SiteStatus, TunnelStatus } from "../../lib/types";
import { makeActionsFor, runEffect, type ActionOps } from "./actions";
import { paletteCommands, siteActions, type SiteContext } from "./commands";

const tunnel = (host: string, url: string): TunnelStatus => ({
  site: host,
  public_url: url,
  public_host: new URL(url).host,
  started_at_ms: 1,
  request_count: 0,
});

const problem = (detail: string) => ({ kind: "php", detail, needed_by: [], dev_only: false });

function ctx(extra: Partial<SiteContext> = {}): SiteContext {
  return { dev: [], tunnels: [], phpVersions: ["8.4", "8.3", "8.2"], problems: [], ...extra };
}

const list = (s: SiteStatus, c: SiteContext) =>
  siteActions(s, c).map((a) => [a.id, a.label, a.hint ?? ""]);

describe("siteActions", () => {
  it("offers a plain site everything, PHP versions but its own", () => {
    expect(list(site("shop"), ctx())).toEqual([
      ["focus", "Focus in Sites", ""],
      ["open", "Open in browser", "http://shop.test"],
      ["requests", "Show its requests", ""],
      ["database", "Open its database", ""],
      ["logs", "Show its logs", ""],
      ["dev", "Start dev (Vite + queue)", ""],
      ["share", "Share publicly", "a public URL, copied to the clipboard"],
      ["https", "Turn HTTPS on", ""],
      ["php-8.4", "Use PHP 8.4", "now 8.3"],
      ["php-8.2", "Use PHP 8.2", "now 8.3"],
      ["check", "Check what it asks of PHP", "composer.json against its PHP build"],
      ["copy", "Copy URL", "http://shop.test"],
      ["reveal", "Reveal folder", "/home/dev/Code/shop"],
    ]);
  });

  it("follows the dev list, the tunnel, HTTPS and the fit problems", () => {
    const shop = site("shop", { secure: true });
    const got = list(
      shop,
      ctx({
        dev: ["shop"],
        tunnels: [
          tunnel("blog.test", "https://b.example"),
          tunnel("shop.test", "https://s.example"),
        ],
        problems: [problem("a"), problem("b")],
        phpVersions: [],
      }),
    );
    expect(got).toContainEqual(["dev", "Stop dev (Vite + queue)", ""]);
    expect(got).toContainEqual(["share", "Stop sharing publicly", "https://s.example"]);
    expect(got).toContainEqual(["https", "Turn HTTPS off", ""]);
    expect(got).toContainEqual(["check", "Check what it asks of PHP", "2 problem(s)"]);
    expect(got).toContainEqual(["open", "Open in browser", "https://shop.test"]);
  });

  it.each([
    [
      "a proxy",
      site("api", { driver: "proxy" }),
      ["focus", "open", "requests", "database", "logs", "share", "https", "copy", "reveal"],
    ],
    [
      "a container",
      site("box", { driver: "proxy", docker: true }),
      ["focus", "open", "requests", "database", "logs", "share", "copy"],
    ],
  ])("offers %s only what fits it", (_, s, ids) => {
    expect(siteActions(s, ctx()).map((a) => a.id)).toEqual(ids);
  });

  it("builds the check text from the problems, or says all is well", () => {
    const shop = site("shop");
    const find = (c: SiteContext) => siteActions(shop, c).find((a) => a.id === "check")!.effect;
    expect(
      find(ctx({ problems: [problem("ext-intl is missing"), problem("ext-gd is missing")] })),
    ).toEqual({
      kind: "check",
      message: "ext-intl is missing · ext-gd is missing",
    });
    expect(find(ctx())).toEqual({
      kind: "check",
      message: "shop.test: its PHP has what composer.json asks for",
    });
  });
});

describe("paletteCommands", () => {
  it("runs the shell's operations", () => {
    const h = {
      goTo: vi.fn(),
      newSite: vi.fn(),
      parkFolder: vi.fn(),
      settings: vi.fn(),
      restartDaemon: vi.fn(),
      checkForUpdate: vi.fn(),
    };
    const items = paletteCommands(h);
    expect(items).toHaveLength(17);
    for (const item of items) item.run();
    expect(h.goTo.mock.calls.map((c) => c[0])).toEqual([
      "sites",
      "services",
      "mail",
      "php",
      "node",
      "tunnels",
      "requests",
      "webhooks",
      "database",
      "tools",
      "logs",
      "doctor",
    ]);
    for (const fn of [h.newSite, h.parkFolder, h.settings, h.restartDaemon, h.checkForUpdate]) {
      expect(fn).toHaveBeenCalledTimes(1);
    }
  });
});

type Args = Record<string, unknown>;

function ops(
  replies: Record<string, Reply> = {},
  clipboard: (t: string) => Promise<void> = async () => {},
) {
  const toasts: string[] = [];
  const calls: string[] = [];
  const native = fakeNative({
    dev_start: (a: Args) => `dev started for ${a.site}`,
    dev_stop: (a: Args) => `dev stopped for ${a.site}`,
    dev_list: [],
    tunnel_list: [],
    tunnel_start: [tunnel("shop.test", "https://abc.example")],
    tunnel_stop: (a: Args) => `stopped ${a.site}`,
    secure_site: (a: Args) => `${a.name} secure=${a.enable}`,
    isolate_site: (a: Args) => `${a.name} on ${a.version}`,
    open_path: null,
    ...replies,
  });
  const o: ActionOps = {
    api: makeApi(native.invoke),
    notify: (t) => void toasts.push(t),
    clipboard: { write: clipboard },
    focusSite: (s) => void calls.push(`focus ${s.name}`),
    openSite: (s) => void calls.push(`open ${s.name}`),
    goTo: (v, s) => void calls.push(`go ${v} ${s.name}`),
    runAction: (call) => void call().then((m) => calls.push(`action ${String(m)}`)),
    phpVersions: () => ["8.4", "8.3"],
    fit: () => ({}),
  };
  return { o, toasts, calls };
}

describe("runEffect", () => {
  const shop = site("shop");
  it.each([
    [{ kind: "focus" }, [], ["focus shop"]],
    [{ kind: "open" }, [], ["open shop"]],
    [{ kind: "go", view: "logs" }, [], ["go logs shop"]],
    [{ kind: "dev", start: true }, [], ["action dev started for shop"]],
    [{ kind: "dev", start: false }, [], ["action dev stopped for shop"]],
    [{ kind: "tunnel-stop" }, [], ["action stopped shop.test"]],
    [{ kind: "secure", enable: true }, [], ["action shop secure=true"]],
    [{ kind: "isolate", version: "8.4" }, [], ["action shop on 8.4"]],
    [{ kind: "check", message: "all fine" }, ["all fine"], []],
    [{ kind: "share" }, ["Sharing shop.test → https://abc.example (copied)"], []],
    [{ kind: "copy", url: "http://shop.test" }, ["URL copied"], []],
    [{ kind: "reveal", path: "/p" }, [], []],
  ] as const)("%j", async (effect, toasts, calls) => {
    const t = ops();
    await runEffect(effect, shop, t.o);
    await new Promise((r) => setTimeout(r, 0));
    expect(t.toasts).toEqual(toasts);
    expect(t.calls).toEqual(calls);
  });

  it("shows failures unchanged and the URL when the clipboard refuses", async () => {
    const refuse = async () => {
      throw new Error("denied");
    };
    const t = ops(
      {
        tunnel_start: failure("daemon unreachable: refused"),
        open_path: failure("nope"),
      },
      refuse,
    );
    await runEffect({ kind: "share" }, shop, t.o);
    await runEffect({ kind: "copy", url: "http://shop.test" }, shop, t.o);
    await runEffect({ kind: "reveal", path: "/p" }, shop, t.o);
    expect(t.toasts).toEqual(["daemon unreachable: refused", "http://shop.test"]);
    const empty = ops({ tunnel_start: [] }, refuse);
    await runEffect({ kind: "share" }, shop, empty.o);
    expect(empty.toasts).toEqual(["Sharing shop.test → "]);
  });
});

describe("makeActionsFor", () => {
  it("reads the dev and tunnel lists at once and treats a failure as empty", async () => {
    const t = ops({
      dev_list: ["shop"],
      tunnel_list: failure("boom"),
    });
    const items = await makeActionsFor(t.o)(site("shop"));
    expect(items.map((i) => i.label)).toContain("Stop dev (Vite + queue)");
    expect(items.map((i) => i.label)).toContain("Share publicly");
    expect(items.map((i) => i.id)).toContain("php-8.4");
    items.find((i) => i.id === "focus")!.run();
    expect(t.calls).toEqual(["focus shop"]);
  });
});
