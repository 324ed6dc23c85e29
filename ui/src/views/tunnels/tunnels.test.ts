import { describe, expect, it } from "vitest";
import { deferred, failure, fakeTraffic, settle } from "../../testing/traffic-api";
import { COPY_FAILED, TunnelsState, URL_COPIED } from "./tunnels.svelte";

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
    expect(new TunnelsState(fakeTraffic(), sites).site).toBe("shop");
    expect(new TunnelsState(fakeTraffic(), []).site).toBe("");
  });

  it("polls the list, then every tunnel's requests; a failed list skips them", async () => {
    const fake = fakeTraffic({ tunnelList: [tunnel("shop.test")], tunnelRequests: [] });
    fake.time = 61_000;
    const view = new TunnelsState(fake, sites);
    await view.poll();
    expect(fake.calls).toEqual([
      { method: "tunnelList", args: [] },
      { method: "tunnelRequests", args: [null] },
    ]);
    expect([view.tunnels.length, view.now]).toEqual([1, 61_000]);
    fake.replies.tunnelList = failure("daemon unreachable: refused");
    fake.time = 70_000;
    await view.poll();
    expect([fake.calls.length, view.tunnels.length, view.now, fake.toasts]).toEqual([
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
    const fake = fakeTraffic({
      tunnelList: () => lists[n++].promise,
      tunnelRequests: () => requests[m++].promise,
    });
    const view = new TunnelsState(fake, sites);
    const older = view.poll();
    const newer = view.poll();
    lists[1].resolve([tunnel("shop.test"), tunnel("blog.test")]);
    lists[0].resolve([tunnel("shop.test")]);
    await settle();
    requests[0].resolve([]);
    requests[1].resolve([]);
    await Promise.all([older, newer]);
    expect(view.tunnels.map((t) => t.site)).toEqual(["shop.test", "blog.test"]);
    expect(fake.methods()).toEqual(["tunnelList", "tunnelList", "tunnelRequests"]);
  });

  it.each([
    ["  ", " \t", null, null],
    [" demo ", " me:secret ", "demo", "me:secret"],
  ])("shares %j / %j as %s / %s", async (subdomain, basicAuth, sentSub, sentAuth) => {
    const fake = fakeTraffic({
      tunnelStart: [tunnel("shop.test"), tunnel("blog.test")],
      tunnelList: [],
      tunnelRequests: [],
    });
    const view = new TunnelsState(fake, sites);
    view.subdomain = subdomain;
    view.basicAuth = basicAuth;
    await view.share();
    expect(fake.calls[0]).toEqual({ method: "tunnelStart", args: ["shop", sentSub, sentAuth] });
    expect(fake.toasts).toEqual(["Sharing shop → https://shop.pelto.live"]);
    expect([view.subdomain, view.basicAuth, view.starting, fake.methods()[1]]).toEqual([
      "",
      "",
      false,
      "tunnelList",
    ]);
    expect(fake.clipboard).toEqual([]);
  });

  it("keeps the typed texts when sharing fails, and is busy meanwhile", async () => {
    const answer = deferred();
    const fake = fakeTraffic({ tunnelStart: () => answer.promise });
    const view = new TunnelsState(fake, sites);
    view.subdomain = "demo";
    const sharing = view.share();
    expect(view.starting).toBe(true);
    await view.share(); // a second press while starting sends nothing
    answer.reject("tunnel failed: subdomain taken");
    await sharing;
    expect([fake.calls.length, view.subdomain, view.starting, fake.toasts]).toEqual([
      1,
      "demo",
      false,
      ["tunnel failed: subdomain taken"],
    ]);
    Object.assign(fake.replies, { tunnelStart: [], tunnelList: [], tunnelRequests: [] });
    view.subdomain = "";
    await view.share();
    expect(fake.toasts[1]).toBe("Sharing shop → ");
  });

  it("stops by the card's hostname and toasts the daemon's text", async () => {
    const fake = fakeTraffic({ tunnelStop: "tunnel stopped", tunnelList: [], tunnelRequests: [] });
    const view = new TunnelsState(fake, sites);
    await view.stop("shop.test");
    expect([fake.calls[0].args, fake.toasts, fake.methods()[1]]).toEqual([
      ["shop.test"],
      ["tunnel stopped"],
      "tunnelList",
    ]);
  });

  it.each([
    [false, URL_COPIED],
    [true, COPY_FAILED],
  ])("copies a card's URL (clipboard refuses: %s)", async (refuses, toast) => {
    const fake = fakeTraffic();
    fake.clipboardRefuses = refuses;
    await new TunnelsState(fake, sites).copyUrl("https://shop.pelto.live");
    expect(fake.toasts).toEqual([toast]);
  });

  it("drops an open failure without a message", async () => {
    const fake = fakeTraffic({ openUrl: failure("no opener") });
    await new TunnelsState(fake, sites).open("shop.test", "https://shop.pelto.live");
    expect([fake.calls[0].args, fake.toasts]).toEqual([["https://shop.pelto.live"], []]);
  });
});
