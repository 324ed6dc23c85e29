// Recently picked sites: one JSON object under `pelto.palette.picked` from
// site name to the epoch milliseconds of its last pick, the 50 newest kept.
import type { Clock } from "./clock";

export const PICKS_KEY = "pelto.palette.picked";
export const PICKS_KEPT = 50;

export type Picks = Record<string, number>;
type PickStorage = Pick<Storage, "getItem" | "setItem">;

export function readPicks(storage: PickStorage): Picks {
  try {
    const text = storage.getItem(PICKS_KEY);
    if (text === null) return {};
    const parsed: unknown = JSON.parse(text);
    if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) return {};
    return parsed as Picks;
  } catch {
    return {};
  }
}

export function rememberPick(storage: PickStorage, clock: Pick<Clock, "now">, name: string): void {
  try {
    const picks = readPicks(storage);
    picks[name] = clock.now();
    const kept = Object.entries(picks)
      .sort((a, b) => b[1] - a[1])
      .slice(0, PICKS_KEPT);
    storage.setItem(PICKS_KEY, JSON.stringify(Object.fromEntries(kept)));
  } catch {
    // A pick that cannot be stored is simply not remembered.
  }
}
