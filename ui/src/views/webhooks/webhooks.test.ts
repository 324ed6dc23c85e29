import { describe, expect, it } from "vitest";
import { deferred, failure, fakeTraffic, settle } from "../../testing/traffic-api";
import { requestDetail, requestEntry } from "../../testing/traffic-records";
import { hookUrl, NO_TARGET, shareCommand, WebhooksState } from "./webhooks.svelte";

const hook = (id: number) =>
  requestEntry(id, { method: "POST", site: "stripe", path: "/__pelto/hooks/stripe" });
const sites = [{ name: "shop", hostname: "shop.test" }];
const detail = (path: string) => requestDetail({ method: "POST", path, body: "{}" });

describe("webhooks", () => {
  it.each([
    [sites, "https://shop.test/__pelto/hooks/stripe", "pelto share shop", "https://shop.test/"],
    [[], "https://myapp.test/__pelto/hooks/stripe", "pelto share <site>", "https://myapp.test/"],
  ])("hook URL, share hint and first target from %o", (list, url, command, target) => {
    expect([
      hookUrl(list),
      shareCommand(list),
      new WebhooksState(fakeTraffic(), list).target,
    ]).toEqual([url, command, target]);
  });

  it("polls with a limit of 200 while live, silently", async () => {
    const fake = fakeTraffic({ hookList: [hook(1)] });
    const view = new WebhooksState(fake, sites);
    await view.poll();
    view.toggleLive();
    await view.poll();
    expect(fake.calls).toEqual([{ method: "hookList", args: [200] }]);
    view.toggleLive();
    fake.replies.hookList = failure("daemon unreachable: refused");
    await view.poll();
    expect([view.hooks.length, view.message]).toEqual([1, ""]);
  });

  it.each([
    ["   ", null],
    ["  https://shop.test/stripe/webhook \n", "https://shop.test/stripe/webhook"],
  ])("re-delivers to %j: %s", async (target, sent) => {
    const fake = fakeTraffic({ hookReplayTo: [200, 48] });
    const view = new WebhooksState(fake, sites);
    view.target = target;
    await view.redeliver(3);
    if (sent === null) {
      expect([fake.calls, view.message, fake.toasts]).toEqual([[], NO_TARGET, []]);
    } else {
      expect(fake.calls[0].args).toEqual([3, sent]);
      expect([view.message, fake.toasts]).toEqual([
        "Delivered → 200 in 48ms",
        ["Webhook re-delivered → 200"],
      ]);
    }
  });

  it("keeps the newer list when two polls answer out of order", async () => {
    const replies = [deferred(), deferred()];
    let n = 0;
    const fake = fakeTraffic({ hookList: () => replies[n++].promise });
    const view = new WebhooksState(fake, sites);
    const older = view.poll();
    const newer = view.poll();
    replies[1].resolve([hook(2), hook(1)]);
    await newer;
    replies[0].resolve([hook(1)]);
    await older;
    expect(view.hooks.map((h) => h.id)).toEqual([2, 1]);
  });

  it("clears at once, dropping a poll asked before the clear", async () => {
    const pending = deferred();
    const fake = fakeTraffic({ hookList: [hook(2), hook(1)], hookDetail: detail("/x") });
    const view = new WebhooksState(fake, sites);
    await view.poll();
    await view.toggle(1);
    fake.replies.hookList = () => pending.promise;
    const polling = view.poll();
    await view.clear();
    expect([view.hooks, view.openId, view.detail, view.message]).toEqual([
      [],
      null,
      null,
      "Cleared",
    ]);
    pending.resolve([hook(2), hook(1)]);
    await polling;
    expect(view.hooks).toEqual([]);
    fake.replies.hookClear = failure("daemon unreachable: refused");
    fake.replies.hookList = [hook(3)];
    await view.poll();
    await view.clear();
    expect([view.hooks.length, view.message]).toEqual([1, "daemon unreachable: refused"]);
  });

  it("drops a late detail for a hook the user left", async () => {
    const late = deferred();
    const fake = fakeTraffic({
      hookDetail: (id: number) => (id === 1 ? late.promise : detail("/two")),
    });
    const view = new WebhooksState(fake, sites);
    const first = view.toggle(1);
    await view.toggle(2);
    late.resolve(detail("/one"));
    await first;
    expect([view.openId, view.detail?.path]).toEqual([2, "/two"]);
    await view.toggle(2);
    expect([view.openId, view.detail]).toEqual([null, null]);
  });

  it("copies as curl or pest", async () => {
    const fake = fakeTraffic({ hookToTest: (_: number, f: string) => `${f}!` });
    const view = new WebhooksState(fake, sites);
    await view.copyAs(1, "curl");
    expect([fake.clipboard, view.message]).toEqual([["curl!"], "Copied as curl"]);
    await settle();
  });
});
