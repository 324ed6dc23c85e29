import { describe, expect, it } from "vitest";
import { deferred, failure, fakeTraffic, settle } from "../../testing/traffic-api";
import { requestChain, requestDetail, requestEntry } from "../../testing/traffic-records";
import { EXPLAIN_COPIED, NO_SUCH_REQUEST, RequestsState } from "./requests.svelte";

const entry = requestEntry;

const detail = (path: string) => requestDetail({ path });
const chain = requestChain();

describe("requests: polling", () => {
  it("asks with the filter or null and a limit of 200, and keeps the list on failure", async () => {
    const fake = fakeTraffic({ requestLog: [entry(2), entry(1)] });
    const view = new RequestsState(fake, "shop");
    await view.poll();
    view.setFilter("");
    await settle();
    expect(fake.calls.map((c) => c.args)).toEqual([
      ["shop", 200],
      [null, 200],
    ]);
    const shown = view.entries;
    fake.replies.requestLog = failure("daemon unreachable: refused");
    await view.poll();
    expect(view.entries).toBe(shown);
    expect(view.message).toBe("");
  });

  it("fetches nothing while paused, not even for a new filter; going live waits for a tick", async () => {
    const fake = fakeTraffic({ requestLog: [entry(1)] });
    const view = new RequestsState(fake, null);
    view.toggleLive();
    await view.poll();
    view.setFilter("blog");
    view.toggleLive();
    await settle();
    expect(fake.calls).toEqual([]);
    await view.poll();
    expect(fake.calls[0].args).toEqual(["blog", 200]);
  });

  it("drops a reply for an earlier filter or overtaken by a newer poll", async () => {
    const replies = [deferred(), deferred(), deferred()];
    let n = 0;
    const fake = fakeTraffic({ requestLog: () => replies[n++].promise });
    const view = new RequestsState(fake, null);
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
    const fake = fakeTraffic({
      requestLog: [entry(1)],
      requestDetail: detail("/p/1"),
      requestChain: chain,
    });
    const view = new RequestsState(fake, null);
    await view.poll();
    await view.toggle(1);
    fake.replies.requestLog = [entry(2), entry(1)];
    await view.poll();
    expect([view.openId, view.detail?.path, view.chain]).toEqual([1, "/p/1", chain]);
  });
});

describe("requests: the open row", () => {
  it("asks for the chain only after the detail answered", async () => {
    const detailReply = deferred();
    const fake = fakeTraffic({ requestDetail: () => detailReply.promise, requestChain: chain });
    const view = new RequestsState(fake, null);
    const opening = view.toggle(5);
    await settle();
    expect(fake.methods()).toEqual(["requestDetail"]);
    expect(view.openId).toBe(5);
    detailReply.resolve(detail("/p/5"));
    await opening;
    expect(fake.methods()).toEqual(["requestDetail", "requestChain"]);
    expect(fake.calls.map((c) => c.args)).toEqual([[5], [5]]);
    expect(view.chain).toEqual(chain);
  });

  it("closes on a second click", async () => {
    const fake = fakeTraffic({ requestDetail: detail("/p/5"), requestChain: chain });
    const view = new RequestsState(fake, null);
    await view.toggle(5);
    await view.toggle(5);
    expect([view.openId, view.detail, view.chain]).toEqual([null, null, null]);
    expect(fake.methods()).toEqual(["requestDetail", "requestChain"]);
  });

  it("drops a late detail for a row the user left", async () => {
    const late = deferred();
    const fake = fakeTraffic({
      requestDetail: (id: number) => (id === 1 ? late.promise : detail("/p/2")),
      requestChain: chain,
    });
    const view = new RequestsState(fake, null);
    const one = view.toggle(1);
    await view.toggle(2);
    late.resolve(detail("/p/1"));
    await one;
    expect([view.openId, view.detail?.path]).toEqual([2, "/p/2"]);
    expect(fake.methods()).toEqual(["requestDetail", "requestDetail", "requestChain"]);
  });

  it("drops a late chain failure of a row closed and opened again", async () => {
    const late = deferred();
    const fake = fakeTraffic({ requestDetail: detail("/p/1"), requestChain: () => late.promise });
    const view = new RequestsState(fake, null);
    const first = view.toggle(1);
    await settle();
    await view.toggle(1);
    fake.replies.requestChain = () => deferred().promise; // the reopened row's chain is pending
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
    const fake = fakeTraffic({ requestDetail: failure("request not found"), requestChain: chain });
    const view = new RequestsState(fake, null);
    await view.toggle(9);
    expect([view.message, fake.methods()]).toEqual(["request not found", ["requestDetail"]]);
    fake.replies.requestDetail = null;
    fake.replies.requestChain = null;
    await view.toggle(8);
    expect([view.openId, view.detail, view.chain]).toEqual([8, null, null]);
  });
});

describe("requests: actions", () => {
  it("replays, reports in the message line and polls once", async () => {
    const fake = fakeTraffic({ replayRequest: [201, 35], requestLog: [] });
    const view = new RequestsState(fake, null);
    await view.replay(4);
    await settle();
    expect([view.message, view.replaying, fake.methods()]).toEqual([
      "Replayed → 201 in 35ms",
      false,
      ["replayRequest", "requestLog"],
    ]);
    fake.replies.replayRequest = failure("replay failed: connection refused");
    await view.replay(4);
    expect(view.message).toBe("replay failed: connection refused");
  });

  it("copies the explain bundle, or says there is no such request", async () => {
    const fake = fakeTraffic({
      explainRequest: {
        summary: "ok",
        is_error: false,
        request: detail("/x"),
        chain,
        logs: [],
      },
    });
    const view = new RequestsState(fake, null);
    await view.explain(12);
    expect(fake.clipboard).toEqual([
      "# Explain request #12\n\nok\n\n**Request:** GET https://shop.test/x → 200",
    ]);
    expect(view.message).toBe(EXPLAIN_COPIED);
    fake.replies.explainRequest = null;
    await view.explain(13);
    expect(view.message).toBe(NO_SUCH_REQUEST);
    fake.clipboardRefuses = true;
    fake.replies.explainRequest = {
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
    const fake = fakeTraffic({ sqlCaptureSet: { enabled: on, note: "SQL capture is on" } });
    const view = new RequestsState(fake, null);
    view.capture = held;
    await view.toggleCapture();
    expect(fake.calls[0].args).toEqual([on]);
    expect([view.capture?.enabled, view.message]).toEqual([on, "SQL capture is on"]);
  });

  it("reads the capture state silently", async () => {
    const fake = fakeTraffic({ sqlCaptureStatus: failure("daemon unreachable: refused") });
    const view = new RequestsState(fake, null);
    await view.readCapture();
    expect([view.capture, view.message]).toEqual([null, ""]);
  });

  it("copies as a test with the format word as sent", async () => {
    const fake = fakeTraffic({ requestToTest: (id: number, f: string) => `${f} for ${id}` });
    const view = new RequestsState(fake, null);
    await view.copyAs(3, "pest");
    expect([fake.clipboard, view.message, view.copying.pest]).toEqual([
      ["pest for 3"],
      "Copied as pest",
      false,
    ]);
  });
});
