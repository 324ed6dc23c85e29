import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeNative } from "../testing/fake-invoke";
import { mountIn, testApp, unmountAll } from "../testing/app";
import PollProbe from "../testing/PollProbe.svelte";

describe("poll", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    unmountAll();
    vi.useRealTimers();
  });

  it("fires at once and every ms, overlapping slow runs, until unmounted", async () => {
    const app = testApp(fakeNative());
    app.shell.running = true;
    let runs = 0;
    mountIn(app, PollProbe, {
      ms: 1000,
      fn: () => {
        runs++;
        return new Promise(() => {}); // never answers
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(runs).toBe(1);
    await vi.advanceTimersByTimeAsync(3000);
    expect(runs).toBe(4);
    unmountAll();
    await vi.advanceTimersByTimeAsync(3000);
    expect(runs).toBe(4);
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
