// The page's single toast. Every `show` sets its text and starts its own
// timer that clears whatever the toast shows when it fires; timers are never
// cancelled, so a newer text can vanish early.
import type { Clock } from "./clock";
import { cutText } from "./long-text";

export const TOAST_MS = 2600;

/** What a toast or a failed load shows of a text at most: an error can be megabytes long. */
export const SHOWN_CHARS = 300;

/** `text` as a toast or a failed load shows it: cut with "…" past `SHOWN_CHARS`. */
export function shownText(text: string): string {
  return cutText(text, SHOWN_CHARS);
}

export type Notify = (text: string) => void;

export class Toast {
  /** The whole text, as it was given. */
  text = $state<string | null>(null);
  /** What the toast shows of it. */
  readonly shown = $derived(this.text === null ? null : shownText(this.text));

  constructor(private readonly clock: Clock) {}

  /** Shows `text`; bound, so it can be handed round as a `Notify`. */
  readonly show: Notify = (text) => {
    this.text = text;
    this.clock.setTimeout(() => {
      this.text = null;
    }, TOAST_MS);
  };
}

/** Shown for a failure whose text is empty, so that it still has one. */
export const NO_REASON = "the daemon gave no reason for this failure";

/**
 * The string form of a rejection value, as the user sees it; an empty or
 * blank text (`"error": ""`) becomes `NO_REASON`.
 */
export function errorText(reason: unknown): string {
  const text = String(reason);
  return text.trim() === "" ? NO_REASON : text;
}
