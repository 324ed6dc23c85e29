// What the Mail view derives from the caught messages: counts, sizes, the
// reader's tabs, and which `mail_get` answer may still open its message.

import type { CapturedEmail } from "../../lib/types";

/** The parts of a message the reader shows. */
type MailMessage = Pick<CapturedEmail, "text" | "html">;

export type ReaderTab = "text" | "html" | "raw";

/** "1 message", else "{n} messages" (also for none). */
export function messageCount(n: number): string {
  return n === 1 ? "1 message" : `${n} messages`;
}

/**
 * Below 1024 bytes "{n} B"; from there on kilobytes with one decimal, halves
 * rounded up, and no larger unit. Worked in integers so that no binary
 * fraction tips a half the wrong way.
 */
export function sizeText(size: number): string {
  if (size < 1024) return `${size} B`;
  const tenths = Math.floor((size * 10 + 512) / 1024);
  return `${Math.floor(tenths / 10)}.${tenths % 10} KB`;
}

export function subjectText(subject: string): string {
  return subject === "" ? "(no subject)" : subject;
}

export function recipients(to: readonly string[]): string {
  return to.join(", ");
}

/** The reader's tab buttons, in order: Text and HTML only when not empty. */
export function tabsOf(message: MailMessage): ReaderTab[] {
  const tabs: ReaderTab[] = [];
  if (message.text) tabs.push("text");
  if (message.html) tabs.push("html");
  tabs.push("raw");
  return tabs;
}

export const TAB_LABELS: Record<ReaderTab, string> = { text: "Text", html: "HTML", raw: "Raw" };

/** The tab a message opens on: text, else HTML, else raw. */
export function firstTab(message: MailMessage): ReaderTab {
  return tabsOf(message)[0];
}

/** What the body shows for a tab; a tab whose part is empty falls to the raw source. */
export function bodyOf(message: MailMessage, tab: ReaderTab): ReaderTab {
  if (tab === "html" && message.html) return "html";
  if (tab === "text" && message.text) return "text";
  return "raw";
}

/**
 * The message the reader waits for. Answers of `mail_get` arrive in any
 * order; only the answer for the message last asked for, while the reader
 * still waits for it, may open; the others belong to a message the user has
 * left and are dropped.
 */
export class MailChoice {
  #wanted: number | null = null;

  choose(id: number): void {
    this.#wanted = id;
  }

  /** The reader was closed (Clear all): no answer may open it again. */
  forget(): void {
    this.#wanted = null;
  }

  stands(id: number): boolean {
    return this.#wanted === id;
  }
}
