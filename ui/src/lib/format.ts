// Display forms shared by the views. Times from epoch milliseconds are shown
// in the local time zone, zero-padded, whatever the locale.
import type { SiteStatus } from "./types";

function pad(value: number, width = 2): string {
  return String(value).padStart(width, "0");
}

/** HH:MM:SS in the local zone. */
export function clockTime(epochMs: number): string {
  const d = new Date(epochMs);
  return `${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
}

/** HH:MM:SS.mmm in the local zone. */
export function clockTimeMillis(epochMs: number): string {
  return `${clockTime(epochMs)}.${pad(new Date(epochMs).getMilliseconds(), 3)}`;
}

/** "{shown} of {total}", the counters of the Sites filter row. */
export function countOf(shown: number, total: number): string {
  return `${shown} of ${total}`;
}

/** "https" for a secure site, else "http", then "://" and the host name. */
export function siteUrl(site: Pick<SiteStatus, "secure" | "hostname">): string {
  return `${site.secure ? "https" : "http"}://${site.hostname}`;
}
