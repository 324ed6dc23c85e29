// Recently picked sites: one JSON object under `pelto.palette.picked` from
// site name to the epoch milliseconds of its last pick, the 50 newest kept.
// Anything else stored there (not JSON, not an object, a value that is not a
// number) reads as no picks, so a damaged entry never shows as a time.
import type { Clock } from "./clock";

export const PICKS_KEY = "pelto.palette.picked";
export const PICKS_KEPT = 50;

/** Site name → epoch milliseconds of its last pick. */
export type Picks = Map<string, number>;
type PickStorage = Pick<Storage, "getItem" | "setItem">;

/** The picks in a stored text, or none when the text is not a plain object of numbers. */
export function parsePicks(text: string | null): Picks {
  if (text === null) return new Map();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return new Map();
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) return new Map();
  const entries = Object.entries(parsed);
  if (!entries.every(([, time]) => typeof time === "number" && Number.isFinite(time))) {
    return new Map();
  }
  return new Map(entries as [string, number][]);
}

export function readPicks(storage: PickStorage): Picks {
  try {
    return parsePicks(storage.getItem(PICKS_KEY));
  } catch {
    return new Map();
  }
}

export function rememberPick(storage: PickStorage, clock: Pick<Clock, "now">, name: string): void {
  try {
    const picks = readPicks(storage);
    picks.set(name, clock.now());
    const kept = [...picks].sort((a, b) => b[1] - a[1]).slice(0, PICKS_KEPT);
    storage.setItem(PICKS_KEY, JSON.stringify(Object.fromEntries(kept)));
  } catch {
    // A pick that cannot be stored is simply not remembered.
  }
}
