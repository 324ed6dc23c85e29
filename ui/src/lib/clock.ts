// Time as the page's logic sees it; tests hand in their own.

export type TimerHandle = unknown;

export interface Clock {
  now(): number;
  setTimeout(fn: () => void, ms: number): TimerHandle;
  setInterval(fn: () => void, ms: number): TimerHandle;
  clearInterval(handle: TimerHandle): void;
}

export const systemClock: Clock = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  setInterval: (fn, ms) => globalThis.setInterval(fn, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

/**
 * Runs `fn` at once and then every `ms` milliseconds, without waiting for an
 * earlier run that is still in flight; returns the function that stops it.
 */
export function every(clock: Clock, ms: number, fn: () => void): () => void {
  fn();
  let handle: TimerHandle | null = clock.setInterval(fn, ms);
  return () => {
    if (handle !== null) clock.clearInterval(handle);
    handle = null;
  };
}

/**
 * `fn` as a tick: a tick while the previous tick's call is still waiting is
 * skipped, so a daemon that never answers holds one call, not one per tick.
 * A failure, thrown or rejected, is dropped.
 */
export function skipWhileWaiting(fn: () => unknown): () => void {
  let waiting = false;
  return () => {
    if (waiting) return;
    waiting = true;
    let call: unknown;
    try {
      call = fn();
    } catch {
      waiting = false;
      return;
    }
    void Promise.resolve(call)
      .catch(() => {})
      .finally(() => (waiting = false));
  };
}
