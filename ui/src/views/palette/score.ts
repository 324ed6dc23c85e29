// Fuzzy matching of a query against a text: one left-to-right pass over the
// target per query character, the leftmost match taken and never revisited.
// Matches in a run, at the start, after a separator and at a lower-to-upper
// case change score higher; gaps and long targets score lower.
import type { SiteStatus } from "../../lib/types";

const SEPARATORS = new Set(["-", "_", ".", "/", " "]);

/** One character lower-cased, kept as it is when its lower-case form is longer. */
function lowerChar(ch: string): string {
  const lower = ch.toLowerCase();
  return [...lower].length === 1 ? lower : ch;
}

const isLower = (ch: string): boolean => ch === ch.toLowerCase();

/** The match score of `query` in `target`, or null when it does not match. */
export function fuzzyScore(query: string, target: string): number | null {
  const q = [...query.replace(/\s+/g, "")].map(lowerChar);
  if (q.length === 0) return 0;
  const chars = [...target];
  const lower = chars.map(lowerChar);
  let score = 0;
  let pos = 0;
  let run = 0;
  for (let i = 0; i < q.length; i++) {
    const c = lower.indexOf(q[i], pos);
    if (c < 0) return null;
    if (c === pos && i !== 0) {
      run += 1;
      score += 4 * run;
    } else {
      run = 0;
      score -= Math.min(c - pos, 8);
    }
    if (c === 0) score += 12;
    else if (SEPARATORS.has(chars[c - 1])) score += 8;
    else if (isLower(chars[c - 1]) && !isLower(chars[c])) score += 6;
    pos = c + 1;
  }
  // 0.05 per character, divided rather than multiplied to stay exact.
  return score - chars.length / 20;
}

export const HOST_BONUS = 10;

/** A host-name match plus the bonus, else a path match, else null. */
export function siteScore(
  site: Pick<SiteStatus, "hostname" | "path">,
  query: string,
): number | null {
  const host = fuzzyScore(query, site.hostname);
  if (host !== null) return host + HOST_BONUS;
  return fuzzyScore(query, site.path);
}

/**
 * The entries that score, highest first; equal scores keep the input order
 * (the sort is stable). At most `limit` entries.
 */
export function rankBy<T>(
  entries: readonly T[],
  score: (entry: T) => number | null,
  limit = Infinity,
): T[] {
  const scored: { entry: T; score: number }[] = [];
  for (const entry of entries) {
    const s = score(entry);
    if (s !== null) scored.push({ entry, score: s });
  }
  scored.sort((a, b) => b.score - a.score);
  return scored.slice(0, limit).map((s) => s.entry);
}
