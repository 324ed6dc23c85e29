// What the Mail view derives from the caught messages: counts, sizes and the
// reader's tabs.

import type { CapturedEmail } from "../../lib/types";

export const MAIL_POLL_MS = 3000;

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

/** The accessible name of the message's text or source, which scrolls. */
export const BODY_LABEL = "Message body";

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
