// What the Logs view derives from the sources and entries: badges, level
// colours, the search and the source picked for a site.

import type { LogEntry, LogSource } from "../../lib/types";

/** How many of the newest entries one load asks for. */
export const ENTRY_LIMIT = 200;
export const REFRESH_MS = 4000;
export const NO_SITE_LOG = "no log found in that site's folder yet";
/** The accessible name of the chosen entry's detail, which scrolls. */
export const DETAIL_LABEL = "Entry detail";

export type Tone = "red" | "accent" | "dim" | "amber" | "plain";

/** The small square badge of a source: "L" for Laravel logs, "P" for the rest. */
export function badgeOf(kind: string): { letter: string; tone: Tone } {
  if (kind === "laravel") return { letter: "L", tone: "red" };
  return { letter: "P", tone: kind === "service" ? "accent" : "dim" };
}

/** The colour of a level, by its lower-cased value. */
export function levelTone(level: string): Tone {
  switch (level.toLowerCase()) {
    case "error":
      return "red";
    case "warning":
      return "amber";
    case "info":
    case "notice":
      return "accent";
    default:
      return "plain";
  }
}

export function dateText(datetime: string): string {
  return datetime === "" ? "—" : datetime;
}

/**
 * The entries a search leaves. A blank search leaves all; otherwise the
 * search, lower-cased but with its blanks kept, must occur in message, level
 * and date joined without separator and lower-cased, so it may match across
 * the joins.
 */
export function visibleEntries<T extends LogEntry>(entries: readonly T[], search: string): T[] {
  if (search.trim() === "") return [...entries];
  const needle = search.toLowerCase();
  return entries.filter((e) => (e.message + e.level + e.datetime).toLowerCase().includes(needle));
}

/**
 * The first source inside a site's folder: its path starts with the folder
 * and a "/" (a folder already ending in "/" is taken as it is), so a
 * neighbour whose name merely starts with the site's ("site-old") never
 * counts.
 */
export function sourceForSite<T extends LogSource>(
  sources: readonly T[],
  sitePath: string,
): T | undefined {
  const prefix = sitePath.endsWith("/") ? sitePath : sitePath + "/";
  return sources.find((s) => s.path.startsWith(prefix));
}

export interface StartPick {
  /** The path to select, or null to leave the selection as it is. */
  select: string | null;
  /** Toast "no log found in that site's folder yet". */
  noSiteLog: boolean;
}

/**
 * The selection when the view starts and the source list has arrived: the
 * site's source, else the first; nothing replaces a selection already made.
 */
export function startPick(
  sources: readonly LogSource[],
  sitePath: string | null,
  selected: string | null,
): StartPick {
  const match = sitePath === null ? undefined : sourceForSite(sources, sitePath);
  const noSiteLog = sitePath !== null && match === undefined && selected === null;
  if (selected !== null || sources.length === 0) return { select: null, noSiteLog };
  return { select: (match ?? sources[0]).path, noSiteLog };
}
