// Text from the daemon can be of any length and need not break anywhere: a
// mail's subject or text part, a request body, a log message may be a
// megabyte of base64. Laying out such a run costs seconds, most of all in the
// proportional font where every character is a place to wrap. So a line that
// is cut off anyway (a list item, a table cell, a header) is cut before it is
// laid out, and a long block of text is laid out in pieces, only the pieces
// on screen, in the monospace font.
import type { Attachment } from "svelte/attachments";

/** What a one-line list item or table cell shows of a text at most. */
export const LINE_CHARS = 200;

/** What a header line that wraps shows of a text at most. */
export const HEADER_CHARS = 1000;

/** A block of text longer than this is long: laid out in pieces of about this size. */
export const PIECE_CHARS = 16 * 1024;

/** Whether a low surrogate sits at `at`, i.e. cutting there would split a character. */
function splitsPair(text: string, at: number): boolean {
  const code = text.charCodeAt(at);
  return code >= 0xdc00 && code <= 0xdfff;
}

/** `text` up to `max` characters, cut with "…" past that; never inside a character. */
export function cutText(text: string, max: number): string {
  if (text.length <= max) return text;
  const end = splitsPair(text, max) ? max - 1 : max;
  return text.slice(0, end) + "…";
}

export function isLongText(text: string): boolean {
  return text.length > PIECE_CHARS;
}

/**
 * `text` in consecutive pieces of at most `size` characters, which together
 * are the text exactly. A piece ends after a line break when one falls in its
 * second half, so that lines are not cut; otherwise at its full size, never
 * inside a character.
 */
export function textPieces(text: string, size = PIECE_CHARS): string[] {
  const pieces: string[] = [];
  let start = 0;
  while (text.length - start > size) {
    let end = start + size;
    const lineEnd = text.lastIndexOf("\n", end - 1);
    if (lineEnd >= start + size / 2) end = lineEnd + 1;
    else if (splitsPair(text, end)) end -= 1;
    pieces.push(text.slice(start, end));
    start = end;
  }
  pieces.push(text.slice(start));
  return pieces;
}

// A piece's height until it is first laid out: about what a full piece of
// the monospace font takes in the mail reader.
const PIECE_STYLE = "display: block; content-visibility: auto; contain-intrinsic-size: auto 3000px";

/**
 * Writes `text` into a block of preformatted text (the caller's element,
 * which sets its font and wrapping). A long text goes in as pieces of their
 * own, each laid out and painted only while on screen: of an unbroken
 * megabyte, only the first screenful is laid out when it is shown.
 */
export function fillText(element: HTMLElement, text: string): void {
  if (!isLongText(text)) {
    element.textContent = text;
    return;
  }
  const doc = element.ownerDocument;
  const pieces = doc.createDocumentFragment();
  for (const piece of textPieces(text)) {
    const span = doc.createElement("span");
    span.style.cssText = PIECE_STYLE;
    span.textContent = piece;
    pieces.append(span);
  }
  element.replaceChildren(pieces);
}

/** `{@attach longText(text)}`: writes the text again whenever it changes. */
export function longText(text: string): Attachment<HTMLElement> {
  return (element) => fillText(element, text);
}
