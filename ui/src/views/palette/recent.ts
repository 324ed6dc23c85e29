// The sites worked on most recently, from git activity of their folders,
// captured requests and the user's own picks, and how long ago that was.
import type { SiteStatus } from "../../lib/types";

export type RecentReason = "git" | "request" | "picked";

export interface RecentEntry {
  site: SiteStatus;
  time: number;
  reason: RecentReason;
}

/** The note's word for each reason. */
export const REASON_LABEL: Record<RecentReason, string> = {
  git: "git",
  request: "request",
  picked: "opened",
};

export const RECENT_LIMIT = 10;

/** A time map read safely: only own entries that are finite numbers count, the rest are 0. */
export type TimeMap = ReadonlyMap<string, number>;

/** A JSON object of times as a map; entries that are not finite numbers are left out. */
export function timeMapOf(value: unknown): Map<string, number> {
  const map = new Map<string, number>();
  if (value === null || typeof value !== "object" || Array.isArray(value)) return map;
  for (const [key, time] of Object.entries(value)) {
    if (typeof time === "number" && Number.isFinite(time)) map.set(key, time);
  }
  return map;
}

export function recentSites(
  sites: readonly SiteStatus[],
  git: TimeMap,
  requests: TimeMap,
  picks: TimeMap,
  limit: number,
): RecentEntry[] {
  const entries: RecentEntry[] = [];
  for (const site of sites) {
    const candidates: [number, RecentReason][] = [
      [git.get(site.path) ?? 0, "git"],
      [requests.get(site.name) ?? 0, "request"],
      [picks.get(site.name) ?? 0, "picked"],
    ];
    let [time, reason] = candidates[0];
    for (const [t, r] of candidates.slice(1)) {
      if (t > time) [time, reason] = [t, r];
    }
    if (time > 0) entries.push({ site, time, reason });
  }
  entries.sort((a, b) => b.time - a.time);
  return entries.slice(0, limit);
}

/** The newest `epoch_ms` per site of a request log. */
export function requestActivity(
  entries: readonly { site?: unknown; epoch_ms?: unknown }[],
): Map<string, number> {
  const map = new Map<string, number>();
  for (const entry of entries) {
    const { site, epoch_ms: time } = entry;
    if (typeof site !== "string" || typeof time !== "number" || !Number.isFinite(time)) continue;
    if (time > (map.get(site) ?? -Infinity)) map.set(site, time);
  }
  return map;
}

/** "just now", "{m}m ago", "{h}h ago" or "{d}d ago". */
export function relativeTime(time: number, now: number = Date.now()): string {
  const s = Math.max(0, Math.round((now - time) / 1000));
  if (s < 60) return "just now";
  if (s < 3600) return `${Math.floor(s / 60)}m ago`;
  if (s < 86400) return `${Math.floor(s / 3600)}h ago`;
  return `${Math.floor(s / 86400)}d ago`;
}
