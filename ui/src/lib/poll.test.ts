import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, fakeNative, type Deferred } from "../testing/fake-invoke";
import { mountIn, testApp, unmountAll } from "../testing/app";
import PollProbe from "../testing/PollProbe.svelte";

describe("poll", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    unmountAll();
    vi.useRealTimers();
  });

  it("fires at once and every ms, skipping ticks while a call waits, until unmounted", async () => {
    const app = testApp(fakeNative());
    app.shell.running = true;
    const waiting: Deferred<void>[] = [];
    mountIn(app, PollProbe, {
      ms: 1000,
      fn: () => {
        const call = deferred<void>();
        waiting.push(call);
        return call.promise;
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(waiting).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(3000); // a daemon that never answers holds one call
    expect(waiting).toHaveLength(1);
    waiting[0].resolve();
    await vi.advanceTimersByTimeAsync(1000);
    expect(waiting).toHaveLength(2);
    waiting[1].reject("daemon unreachable"); // a failure frees the next tick too
    await vi.advanceTimersByTimeAsync(1000);
    expect(waiting).toHaveLength(3);
    waiting[2].resolve();
    unmountAll();
    await vi.advanceTimersByTimeAsync(3000);
    expect(waiting).toHaveLength(3);
  });

  it("sends nothing while the daemon is down or its switch is off; drops rejections", async () => {
    const app = testApp(fakeNative());
    let live = true;
    let runs = 0;
    mountIn(app, PollProbe, {
      ms: 1000,
      live: () => live,
      fn: () => {
        runs++;
        throw "daemon unreachable";
      },
    });
    await vi.advanceTimersByTimeAsync(2000);
    expect(runs).toBe(0);
    app.shell.running = true;
    await vi.advanceTimersByTimeAsync(1000);
    expect(runs).toBe(1);
    live = false;
    await vi.advanceTimersByTimeAsync(2000);
    expect(runs).toBe(1);
    live = true;
    await vi.advanceTimersByTimeAsync(1000);
    expect(runs).toBe(2);
  });
});
