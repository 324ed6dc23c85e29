import { describe, expect, it } from "vitest";
import { appOver } from "../../testing/app";
import { deferred, failure, settle } from "../../testing/fake-invoke";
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
      new WebhooksState(appOver().app, list).target,
    ]).toEqual([url, command, target]);
  });

  it("polls with a limit of 200 while live, silently", async () => {
    const fake = appOver({ hook_list: [hook(1)] });
    const view = new WebhooksState(fake.app, sites);
    await view.poll();
    view.toggleLive();
    await view.poll();
    expect(fake.native.calls).toEqual([{ cmd: "hook_list", args: { limit: 200 } }]);
    view.toggleLive();
    fake.native.replies.hook_list = failure("daemon unreachable: refused");
    await view.poll();
    expect([view.entries.length, view.message]).toEqual([1, ""]);
  });

  it.each([
    ["   ", null],
    ["  https://shop.test/stripe/webhook \n", "https://shop.test/stripe/webhook"],
  ])("re-delivers to %j: %s", async (target, sent) => {
    const fake = appOver({ hook_replay_to: [200, 48] });
    const view = new WebhooksState(fake.app, sites);
    view.target = target;
    await view.redeliver(3);
    if (sent === null) {
      expect([fake.native.calls, view.message, fake.app.toasts]).toEqual([[], NO_TARGET, []]);
    } else {
      expect(fake.native.calls[0].args).toEqual({ id: 3, to: sent });
      expect([view.message, fake.app.toasts]).toEqual([
        "Delivered → 200 in 48ms",
        ["Webhook re-delivered → 200"],
      ]);
    }
  });

  it("keeps the newer list when two polls answer out of order", async () => {
    const replies = [deferred(), deferred()];
    let n = 0;
    const fake = appOver({ hook_list: () => replies[n++].promise });
    const view = new WebhooksState(fake.app, sites);
    const older = view.poll();
    const newer = view.poll();
    replies[1].resolve([hook(2), hook(1)]);
    await newer;
    replies[0].resolve([hook(1)]);
    await older;
    expect(view.entries.map((h) => h.id)).toEqual([2, 1]);
  });

  it("clears at once, dropping a poll asked before the clear", async () => {
    const pending = deferred();
    const fake = appOver({
      hook_list: [hook(2), hook(1)],
      hook_detail: detail("/x"),
      hook_clear: null,
    });
    const view = new WebhooksState(fake.app, sites);
    await view.poll();
    await view.toggle(1);
    fake.native.replies.hook_list = () => pending.promise;
    const polling = view.poll();
    await view.clear();
    expect([view.entries, view.openId, view.detail, view.message]).toEqual([
      [],
      null,
      null,
      "Cleared",
    ]);
    pending.resolve([hook(2), hook(1)]);
    await polling;
    expect(view.entries).toEqual([]);
    fake.native.replies.hook_clear = failure("daemon unreachable: refused");
    fake.native.replies.hook_list = [hook(3)];
    await view.poll();
    await view.clear();
    expect([view.entries.length, view.message]).toEqual([1, "daemon unreachable: refused"]);
  });

  it("drops a late detail for a hook the user left", async () => {
    const late = deferred();
    const fake = appOver({
      hook_detail: ({ id }: { id?: unknown }) => (id === 1 ? late.promise : detail("/two")),
    });
    const view = new WebhooksState(fake.app, sites);
    const first = view.toggle(1);
    await view.toggle(2);
    late.resolve(detail("/one"));
    await first;
    expect([view.openId, view.detail?.path]).toEqual([2, "/two"]);
    await view.toggle(2);
    expect([view.openId, view.detail]).toEqual([null, null]);
  });

  it("copies as curl or pest", async () => {
    const fake = appOver({ hook_to_test: ({ format }: { format?: unknown }) => `${format}!` });
    const view = new WebhooksState(fake.app, sites);
    await view.copyAs(1, "curl");
    expect([fake.app.copied, view.message]).toEqual([["curl!"], "Copied as curl"]);
    await settle();
  });
});
