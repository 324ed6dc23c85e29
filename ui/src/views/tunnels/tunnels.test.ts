import { describe, expect, it } from "vitest";
import { appOver } from "../../testing/app";
import { deferred, failure, settle } from "../../testing/fake-invoke";
import { COPY_FAILED, PUBLIC_URL_COPIED } from "../../lib/copy";
import { TunnelsState } from "./tunnels.svelte";

const sites = [
  { name: "shop", hostname: "shop.test" },
  { name: "blog", hostname: "blog.test" },
];
const tunnel = (site: string, started_at_ms = 0) => ({
  site,
  public_url: `https://${site.split(".")[0]}.pelto.live`,
  started_at_ms,
  request_count: 3,
});

describe("tunnels", () => {
  it("selects the first site, or none", () => {
    expect(new TunnelsState(appOver().app, sites).site).toBe("shop");
    expect(new TunnelsState(appOver().app, []).site).toBe("");
  });

  it("polls the list, then every tunnel's requests; a failed list skips them", async () => {
    const fake = appOver({ tunnel_list: [tunnel("shop.test")], tunnel_requests: [] });
    fake.time = 61_000;
    const view = new TunnelsState(fake.app, sites);
    await view.poll();
    expect(fake.native.calls).toEqual([
      { cmd: "tunnel_list", args: {} },
      { cmd: "tunnel_requests", args: { site: null } },
    ]);
    expect([view.tunnels.length, view.now]).toEqual([1, 61_000]);
    fake.native.replies.tunnel_list = failure("daemon unreachable: refused");
    fake.time = 70_000;
    await view.poll();
    expect([fake.native.calls.length, view.tunnels.length, view.now, fake.app.toasts]).toEqual([
      3,
      1,
      61_000,
      [],
    ]);
  });

  it("keeps the newer cards and requests when two polls answer out of order", async () => {
    const lists = [deferred(), deferred()];
    const requests = [deferred(), deferred()];
    let n = 0;
    let m = 0;
    const fake = appOver({
      tunnel_list: () => lists[n++].promise,
      tunnel_requests: () => requests[m++].promise,
    });
    const view = new TunnelsState(fake.app, sites);
    const older = view.poll();
    const newer = view.poll();
    lists[1].resolve([tunnel("shop.test"), tunnel("blog.test")]);
    lists[0].resolve([tunnel("shop.test")]);
    await settle();
    requests[0].resolve([]);
    requests[1].resolve([]);
    await Promise.all([older, newer]);
    expect(view.tunnels.map((t) => t.site)).toEqual(["shop.test", "blog.test"]);
    expect(fake.native.commands()).toEqual(["tunnel_list", "tunnel_list", "tunnel_requests"]);
  });

  it.each([
    ["  ", " \t", null, null],
    [" demo ", " me:secret ", "demo", "me:secret"],
  ])("shares %j / %j as %s / %s", async (subdomain, basicAuth, sentSub, sentAuth) => {
    const fake = appOver({
      tunnel_start: [tunnel("shop.test"), tunnel("blog.test")],
      tunnel_list: [],
      tunnel_requests: [],
    });
    const view = new TunnelsState(fake.app, sites);
    view.subdomain = subdomain;
    view.basicAuth = basicAuth;
    await view.share();
    expect(fake.native.calls[0]).toEqual({
      cmd: "tunnel_start",
      args: { site: "shop", subdomain: sentSub, basicAuth: sentAuth },
    });
    expect(fake.app.toasts).toEqual(["Sharing shop → https://shop.pelto.live"]);
    expect([view.subdomain, view.basicAuth, view.starting, fake.native.commands()[1]]).toEqual([
      "",
      "",
      false,
      "tunnel_list",
    ]);
    expect(fake.app.copied).toEqual([]);
  });

  it("keeps the typed texts when sharing fails, and is busy meanwhile", async () => {
    const answer = deferred();
    const fake = appOver({ tunnel_start: () => answer.promise });
    const view = new TunnelsState(fake.app, sites);
    view.subdomain = "demo";
    const sharing = view.share();
    expect(view.starting).toBe(true);
    await view.share(); // a second press while starting sends nothing
    answer.reject("tunnel failed: subdomain taken");
    await sharing;
    expect([fake.native.calls.length, view.subdomain, view.starting, fake.app.toasts]).toEqual([
      1,
      "demo",
      false,
      ["tunnel failed: subdomain taken"],
    ]);
    Object.assign(fake.native.replies, { tunnel_start: [], tunnel_list: [], tunnel_requests: [] });
    view.subdomain = "";
    await view.share();
    expect(fake.app.toasts[1]).toBe("Sharing shop → ");
  });

  it("stops by the card's hostname and toasts the daemon's text", async () => {
    const fake = appOver({ tunnel_stop: "tunnel stopped", tunnel_list: [], tunnel_requests: [] });
    const view = new TunnelsState(fake.app, sites);
    await view.stop("shop.test");
    expect([fake.native.calls[0].args, fake.app.toasts, fake.native.commands()[1]]).toEqual([
      { site: "shop.test" },
      ["tunnel stopped"],
      "tunnel_list",
    ]);
  });

  it.each([
    [false, PUBLIC_URL_COPIED],
    [true, COPY_FAILED],
  ])("copies a card's URL (clipboard refuses: %s)", async (refuses, toast) => {
    const fake = appOver();
    fake.refuses = refuses;
    await new TunnelsState(fake.app, sites).copyUrl("https://shop.pelto.live");
    expect(fake.app.toasts).toEqual([toast]);
  });

  it("drops an open failure without a message", async () => {
    const fake = appOver({ open_url: failure("no opener") });
    await new TunnelsState(fake.app, sites).open("shop.test", "https://shop.pelto.live");
    expect([fake.native.calls[0].args, fake.app.toasts]).toEqual([
      { url: "https://shop.pelto.live" },
      [],
    ]);
  });
});
