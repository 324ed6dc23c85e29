// The page's single toast. Every call shows its text and starts its own
// timer that clears whatever the toast shows when it fires; timers are never
// cancelled, so a newer text can vanish early.
import type { Clock } from "./clock";

export const TOAST_MS = 2600;

export interface ToastState {
  toast: string | null;
}

export type Notify = (text: string) => void;

export function makeNotify(state: ToastState, clock: Clock): Notify {
  return (text) => {
    state.toast = text;
    clock.setTimeout(() => {
      state.toast = null;
    }, TOAST_MS);
  };
}

/** The string form of a rejection value, as the user sees it. */
export function errorText(reason: unknown): string {
  return String(reason);
}
