// The page's single toast. Every `show` sets its text and starts its own
// timer that clears whatever the toast shows when it fires; timers are never
// cancelled, so a newer text can vanish early.
import type { Clock } from "./clock";

export const TOAST_MS = 2600;

export type Notify = (text: string) => void;

export class Toast {
  text = $state<string | null>(null);

  constructor(private readonly clock: Clock) {}

  /** Shows `text`; bound, so it can be handed round as a `Notify`. */
  readonly show: Notify = (text) => {
    this.text = text;
    this.clock.setTimeout(() => {
      this.text = null;
    }, TOAST_MS);
  };
}

/** The string form of a rejection value, as the user sees it. */
export function errorText(reason: unknown): string {
  return String(reason);
}
