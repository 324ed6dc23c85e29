// How long a tunnel has been up, from its start to now.

/** "{s}s", "{m}m {s}s" or "{h}h {m}m"; a start in the future reads "0s". */
export function uptime(startedAtMs: number, nowMs: number): string {
  const s = Math.max(0, Math.floor((nowMs - startedAtMs) / 1000));
  if (s < 60) return `${s}s`;
  if (s < 3600) return `${Math.floor(s / 60)}m ${s % 60}s`;
  return `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m`;
}
