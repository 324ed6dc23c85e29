// `poll`: a view's periodic load, tied to the life of the component that
// calls it.
import { onMount } from "svelte";
import { useApp } from "./app";
import { every, skipWhileWaiting } from "./clock";

export interface PollOptions {
  /** Checked before every tick; a tick while it is false sends nothing (a view's "live" switch). */
  when?: () => boolean;
}

/**
 * Calls `fn` when the component mounts and then every `ms` milliseconds until
 * it is destroyed. A tick while the previous call is still waiting is
 * skipped: a slow daemon gets one call at a time. Nothing is sent while the
 * daemon is seen down. `fn` reports its own failures; a rejection it lets
 * through is dropped. Call it while the component initialises.
 */
export function poll(fn: () => unknown, ms: number, options: PollOptions = {}): void {
  const { clock, shell } = useApp();
  onMount(() => {
    const tick = skipWhileWaiting(() => Promise.resolve().then(fn));
    return every(clock, ms, () => {
      if (!shell.running || (options.when && !options.when())) return;
      tick();
    });
  });
}
