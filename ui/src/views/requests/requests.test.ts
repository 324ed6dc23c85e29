import { describe, expect, it } from "vitest";
import { appOver } from "../../testing/app";
import { deferred, failure, settle } from "../../testing/fake-invoke";
import { requestChain, requestDetail, requestEntry } from "../../testing/traffic-records";
import { EXPLAIN_COPIED, NO_SUCH_REQUEST, RequestsState } from "./requests.svelte";

const entry = requestEntry;

const detail = (path: string) => requestDetail({ path });
const chain = requestChain();

describe("requests: polling", () => {
  it("asks with the filter or null and a limit of 200, and keeps the list on failure", async () => {
    const t = appOver({ request_log: [entry(2), entry(1)] });
    const view = new RequestsState(t.app, "shop");
    await view.poll();
    view.setFilter("");
    await settle();
    expect(t.native.calls.map((c) => c.args)).toEqual([
      { site: "shop", limit: 200 },
      { site: null, limit: 200 },
    ]);
    const shown = view.entries;
    t.native.replies.request_log = failure("daemon unreachable: refused");
    await view.poll();
    expect(view.entries).toBe(shown);
    expect(view.message).toBe("");
  });

  it("fetches nothing while paused, not even for a new filter; going live waits for a tick", async () => {
    const t = appOver({ request_log: [entry(1)] });
    const view = new RequestsState(t.app, null);
    view.toggleLive();
    await view.poll();
    view.setFilter("blog");
    view.toggleLive();
    await settle();
    expect(t.native.calls).toEqual([]);
    await view.poll();
    expect(t.native.calls[0].args).toEqual({ site: "blog", limit: 200 });
  });

  it("drops a reply for an earlier filter or overtaken by a newer poll", async () => {
    const replies = [deferred(), deferred(), deferred()];
    let n = 0;
    const t = appOver({ request_log: () => replies[n++].promise });
    const view = new RequestsState(t.app, null);
    const first = view.poll();
    view.setFilter("blog");
    const third = view.poll();
    replies[2].resolve([entry(3)]);
    await third;
    replies[1].resolve([entry(2)]); // older poll, same filter
    replies[0].resolve([entry(1)]); // the old filter's
    await first;
    await settle();
    expect(view.entries.map((e) => e.id)).toEqual([3]);
  });

  it("keeps the open panel while its row is listed", async () => {
    const t = appOver({
      request_log: [entry(1)],
      request_detail: detail("/p/1"),
      request_chain: chain,
    });
    const view = new RequestsState(t.app, null);
    await view.poll();
    await view.toggle(1);
    t.native.replies.request_log = [entry(2), entry(1)];
    await view.poll();
    expect([view.openId, view.detail?.path, view.chain]).toEqual([1, "/p/1", chain]);
  });
});

describe("requests: the open row", () => {
  it("asks for the chain only after the detail answered", async () => {
    const detailReply = deferred();
    const t = appOver({ request_detail: () => detailReply.promise, request_chain: chain });
    const view = new RequestsState(t.app, null);
    const opening = view.toggle(5);
    await settle();
    expect(t.native.commands()).toEqual(["request_detail"]);
    expect(view.openId).toBe(5);
    detailReply.resolve(detail("/p/5"));
    await opening;
    expect(t.native.commands()).toEqual(["request_detail", "request_chain"]);
    expect(t.native.calls.map((c) => c.args)).toEqual([{ id: 5 }, { id: 5 }]);
    expect(view.chain).toEqual(chain);
  });

  it("closes on a second click", async () => {
    const t = appOver({ request_detail: detail("/p/5"), request_chain: chain });
    const view = new RequestsState(t.app, null);
    await view.toggle(5);
    await view.toggle(5);
    expect([view.openId, view.detail, view.chain]).toEqual([null, null, null]);
    expect(t.native.commands()).toEqual(["request_detail", "request_chain"]);
  });

  it("drops a late detail for a row the user left", async () => {
    const late = deferred();
    const t = appOver({
      request_detail: ({ id }: { id?: unknown }) => (id === 1 ? late.promise : detail("/p/2")),
      request_chain: chain,
    });
    const view = new RequestsState(t.app, null);
    const one = view.toggle(1);
    await view.toggle(2);
    late.resolve(detail("/p/1"));
    await one;
    expect([view.openId, view.detail?.path]).toEqual([2, "/p/2"]);
    expect(t.native.commands()).toEqual(["request_detail", "request_detail", "request_chain"]);
  });

  it("drops a late chain failure of a row closed and opened again", async () => {
    const late = deferred();
    const t = appOver({ request_detail: detail("/p/1"), request_chain: () => late.promise });
    const view = new RequestsState(t.app, null);
    const first = view.toggle(1);
    await settle();
    await view.toggle(1);
    t.native.replies.request_chain = () => deferred().promise; // the reopened row's chain is pending
    void view.toggle(1);
    late.reject("daemon unreachable: refused");
    await first;
    await settle();
    expect([view.openId, view.detail?.path, view.chain, view.message]).toEqual([
      1,
      "/p/1",
      null,
      "",
    ]);
  });

  it("shows the first failure and skips the chain; a null detail leaves the row open with no panel", async () => {
    const t = appOver({ request_detail: failure("request not found"), request_chain: chain });
    const view = new RequestsState(t.app, null);
    await view.toggle(9);
    expect([view.message, t.native.commands()]).toEqual(["request not found", ["request_detail"]]);
    t.native.replies.request_detail = null;
    t.native.replies.request_chain = null;
    await view.toggle(8);
    expect([view.openId, view.detail, view.chain]).toEqual([8, null, null]);
  });
});

describe("requests: actions", () => {
  it("replays, reports in the message line and polls once", async () => {
    const t = appOver({ replay_request: [201, 35], request_log: [] });
    const view = new RequestsState(t.app, null);
    await view.replay(4);
    await settle();
    expect([view.message, view.replaying, t.native.commands()]).toEqual([
      "Replayed → 201 in 35ms",
      false,
      ["replay_request", "request_log"],
    ]);
    t.native.replies.replay_request = failure("replay failed: connection refused");
    await view.replay(4);
    expect(view.message).toBe("replay failed: connection refused");
  });

  it("copies the explain bundle, or says there is no such request", async () => {
    const t = appOver({
      explain_request: {
        summary: "ok",
        is_error: false,
        request: detail("/x"),
        chain,
        logs: [],
      },
    });
    const view = new RequestsState(t.app, null);
    await view.explain(12);
    expect(t.app.copied).toEqual([
      "# Explain request #12\n\nok\n\n**Request:** GET https://shop.test/x → 200",
    ]);
    expect(view.message).toBe(EXPLAIN_COPIED);
    t.native.replies.explain_request = null;
    await view.explain(13);
    expect(view.message).toBe(NO_SUCH_REQUEST);
    t.refuses = true;
    t.native.replies.explain_request = {
      summary: "",
      is_error: false,
      request: detail("/"),
      chain,
      logs: [],
    };
    await view.explain(12);
    expect(view.message).toBe("NotAllowedError: Write permission denied.");
  });

  it.each([
    [null, true],
    [{ enabled: false, note: "" }, true],
    [{ enabled: true, note: "" }, false],
  ])("the SQL toggle from %o asks for %s", async (held, on) => {
    const t = appOver({ sql_capture_set: { enabled: on, note: "SQL capture is on" } });
    const view = new RequestsState(t.app, null);
    view.capture = held;
    await view.toggleCapture();
    expect(t.native.calls[0].args).toEqual({ on });
    expect([view.capture?.enabled, view.message]).toEqual([on, "SQL capture is on"]);
  });

  it("keeps the toggle's state when the first read answers after it", async () => {
    const late = deferred();
    const t = appOver({
      sql_capture_status: () => late.promise,
      sql_capture_set: { enabled: true, note: "SQL capture is on" },
    });
    const view = new RequestsState(t.app, null);
    const read = view.readCapture();
    await view.toggleCapture();
    late.resolve({ enabled: false, note: "SQL capture is off" });
    await read;
    expect(view.capture).toEqual({ enabled: true, note: "SQL capture is on" });
  });

  it("reads the capture state silently", async () => {
    const t = appOver({ sql_capture_status: failure("daemon unreachable: refused") });
    const view = new RequestsState(t.app, null);
    await view.readCapture();
    expect([view.capture, view.message]).toEqual([null, ""]);
  });

  it("copies as a test with the format word as sent", async () => {
    const t = appOver({
      request_to_test: ({ id, format }: { id?: unknown; format?: unknown }) =>
        `${format} for ${id}`,
    });
    const view = new RequestsState(t.app, null);
    await view.copyAs(3, "pest");
    expect([t.app.copied, view.message, view.actions.busy("pest")]).toEqual([
      ["pest for 3"],
      "Copied as pest",
      false,
    ]);
  });
});
