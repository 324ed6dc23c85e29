// The statistics over the request rows on screen, and the row marks.
import type { RequestEntry } from "../../lib/types";

export interface RequestStats {
  shown: number;
  /** Mean duration in whole milliseconds, halves rounded up. */
  average: number;
  /** Share of failed requests (status 0 or at least 400), whole percent, halves up. */
  errors: number;
}

/** numerator / denominator to the nearest whole number, halves upwards; 0 over nothing. */
export function roundedRatio(numerator: number, denominator: number): number {
  if (denominator === 0) return 0;
  return Math.floor((2 * numerator + denominator) / (2 * denominator));
}

export function isFailed(status: number): boolean {
  return status === 0 || status >= 400;
}

/** A request that took 500 ms or more. */
export function isSlow(durationMs: number): boolean {
  return durationMs >= 500;
}

export function requestStats(entries: readonly RequestEntry[]): RequestStats {
  let total = 0;
  let failed = 0;
  for (const entry of entries) {
    total += entry.duration_ms;
    if (isFailed(entry.status)) failed++;
  }
  return {
    shown: entries.length,
    average: roundedRatio(total, entries.length),
    errors: roundedRatio(failed * 100, entries.length),
  };
}
