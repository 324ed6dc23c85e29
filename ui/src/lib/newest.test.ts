import { describe, expect, it } from "vitest";
import { deferred, settle, type Deferred } from "../testing/fake-invoke";
import { Newest } from "./newest.svelte";

/** Asks `count` loads; `answer(i, value)` settles the i-th, `fail(i, text)` fails it. */
function asks(count: number, dropAfter?: number) {
  const newest = new Newest();
  const shown: unknown[] = [];
  const calls: Deferred<unknown>[] = [];
  const results: Promise<boolean>[] = [];
  for (let i = 0; i < count; i++) {
    const call = deferred();
    calls.push(call);
    results.push(
      newest.load(
        () => call.promise,
        (value) => shown.push(value),
        (text) => shown.push(`failed: ${text}`),
      ),
    );
    if (dropAfter === i) newest.drop();
  }
  return { shown, calls, results };
}

describe("Newest", () => {
  // three asks, answered in `order`
  it.each([
    { order: [0, 1, 2], shown: ["a0", "a1", "a2"] },
    { order: [1, 0], shown: ["a1"] },
    { order: [2, 0, 1], shown: ["a2"] },
    { order: [0, 2, 1], shown: ["a0", "a2"] },
    { order: [1, 0, 2], shown: ["a1", "a2"] },
    { order: [2, 1, 0], shown: ["a2"] },
  ])("answers in the order $order show $shown", async ({ order, shown: expected }) => {
    const { shown, calls } = asks(3);
    for (const i of order) {
      calls[i].resolve(`a${i}`);
      await settle();
    }
    expect(shown).toEqual(expected);
  });

  it("a failure counts as an answer; an overtaken one is not shown", async () => {
    const { shown, calls, results } = asks(2);
    calls[1].reject("daemon unreachable");
    calls[0].reject("timed out");
    await settle();
    expect(shown).toEqual(["failed: daemon unreachable"]);
    expect(await Promise.all(results)).toEqual([false, false]);
  });

  it("holds the shown failure's text until an answer or a drop; an overtaken one sets none", async () => {
    const newest = new Newest();
    const load = (call: Promise<unknown>) =>
      newest.load(
        () => call,
        () => {},
      );
    await load(Promise.reject("daemon unreachable"));
    expect(newest.error).toBe("daemon unreachable");
    await load(Promise.resolve([]));
    expect(newest.error).toBeNull();
    const [older, newer] = [deferred(), deferred()];
    const runs = [load(older.promise), load(newer.promise)];
    newer.resolve([]);
    older.reject("timed out");
    await Promise.all(runs);
    expect(newest.error).toBeNull();
    await load(Promise.reject("garbage reply"));
    newest.drop();
    expect(newest.error).toBeNull();
  });

  it("drops every answer asked for before a drop, answered or failed", async () => {
    const { shown, calls, results } = asks(3, 1);
    calls[0].resolve("a0");
    calls[1].reject("gone");
    calls[2].resolve("a2");
    await settle();
    expect(shown).toEqual(["a2"]);
    expect(await Promise.all(results)).toEqual([false, false, true]);
  });

  it("a reader's choices: only the message last asked for opens, none after it closed", async () => {
    const reader = new Newest();
    const opened: number[] = [];
    const held = new Map<number, Deferred<number>>();
    const choose = (id: number) => {
      reader.drop();
      const answer = deferred<number>();
      held.set(id, answer);
      void reader.load(
        () => answer.promise,
        (shown) => opened.push(shown),
      );
    };
    const answer = async (id: number) => {
      held.get(id)!.resolve(id);
      await settle();
    };
    choose(1);
    choose(2);
    await answer(1); // late answer for 1
    expect(opened).toEqual([]);
    await answer(2);
    expect(opened).toEqual([2]);
    choose(1); // back to 1: its answers open again
    await answer(1);
    expect(opened).toEqual([2, 1]);
    choose(1);
    reader.drop(); // the reader closed
    await answer(1);
    expect(opened).toEqual([2, 1]);
  });

  it("drops the answers of a row the user has left, even if opened again", async () => {
    const open = new Newest();
    const opened: string[] = [];
    const ask = (answer: Deferred<string>) => {
      open.drop();
      void open.load(
        () => answer.promise,
        (shown) => opened.push(shown),
      );
    };
    const [first, closed, again] = [deferred<string>(), deferred<string>(), deferred<string>()];
    ask(first);
    ask(closed);
    open.drop(); // closed
    ask(again); // the same row opened again
    closed.resolve("closed");
    first.resolve("first");
    await settle();
    expect(opened).toEqual([]);
    again.resolve("again");
    await settle();
    expect(opened).toEqual(["again"]);
  });

  it("is pending until the first answer or failure, and again after a drop", async () => {
    const newest = new Newest();
    const load = (call: Promise<unknown>) =>
      newest.load(
        () => call,
        () => {},
      );
    expect(newest.pending).toBe(true);
    const first = deferred();
    const run = load(first.promise);
    expect(newest.pending).toBe(true); // asked, not answered: not known to be empty
    first.resolve([]);
    await run;
    expect(newest.pending).toBe(false);
    newest.drop(); // another selection: nothing known of it yet
    expect(newest.pending).toBe(true);
    await load(Promise.reject("daemon unreachable"));
    expect(newest.pending).toBe(false); // its failure shows instead
    const overtaken = deferred();
    newest.drop();
    const runs = [load(overtaken.promise), load(Promise.resolve([]))];
    await runs[1];
    overtaken.reject("timed out");
    await runs[0];
    expect([newest.pending, newest.error]).toEqual([false, null]);
    // an answer the caller has of its own: what is on its way is dropped, nothing pending
    newest.drop();
    const late = deferred();
    const shown: unknown[] = [];
    const lateRun = newest.load(
      () => late.promise,
      (value) => shown.push(value),
    );
    newest.answered();
    expect(newest.pending).toBe(false);
    late.resolve(["old"]);
    expect(await lateRun).toBe(false);
    expect(shown).toEqual([]);
  });
});
