import { describe, expect, it } from "vitest";
import { cutText, fillText, isLongText, PIECE_CHARS, textPieces } from "./long-text";

const PAIR = "\u{1F600}"; // one character, two UTF-16 code units

describe("cutText", () => {
  it.each<[string, string, number, string]>([
    ["a short text stays", "subject", 10, "subject"],
    ["a text of exactly the limit stays", "abcde", 5, "abcde"],
    ["a longer text is cut with an ellipsis", "abcdefgh", 5, "abcde…"],
    ["an empty text stays", "", 5, ""],
    ["a character of two code units is not split", "abcd" + PAIR + "xyz", 5, "abcd…"],
    ["one that ends at the limit is kept whole", "abc" + PAIR + "xyz", 5, "abc" + PAIR + "…"],
  ])("%s", (_, text, max, cut) => {
    expect(cutText(text, max)).toBe(cut);
  });
});

describe("textPieces", () => {
  const unbroken = "QUJD".repeat(10_000); // 40,000 characters, no break
  const lines = Array.from({ length: 3_000 }, (_, i) => `line ${i} of the text part`).join("\n");
  const pairs = "x" + PAIR.repeat(30_000); // each piece would end inside a pair

  it.each<[string, string]>([
    ["unbroken text", unbroken],
    ["lines", lines],
    ["characters of two code units", pairs],
    ["a short text", "short"],
    ["an empty text", ""],
  ])("gives back %s exactly, in pieces no longer than a piece", (_, text) => {
    const pieces = textPieces(text);
    expect(pieces.join("")).toBe(text);
    for (const piece of pieces) expect(piece.length).toBeLessThanOrEqual(PIECE_CHARS);
  });

  it("cuts unbroken text at full pieces, lines after their break, pairs whole", () => {
    expect(textPieces(unbroken).map((p) => p.length)).toEqual([16384, 16384, 7232]);
    for (const piece of textPieces(lines).slice(0, -1)) expect(piece.endsWith("\n")).toBe(true);
    for (const piece of textPieces(pairs)) {
      const last = piece.charCodeAt(piece.length - 1);
      expect(last >= 0xd800 && last <= 0xdbff).toBe(false);
    }
  });
});

describe("fillText", () => {
  it("writes a short text as it is, and a long one in pieces that hold it whole", () => {
    const pre = document.createElement("pre");
    fillText(pre, "a <b>short</b> text");
    expect([pre.children.length, pre.textContent]).toEqual([0, "a <b>short</b> text"]);

    const long = "<i>" + "x".repeat(PIECE_CHARS * 2);
    expect(isLongText(long)).toBe(true);
    fillText(pre, long);
    expect(pre.children.length).toBe(3);
    expect(pre.textContent).toBe(long);
    expect(pre.querySelector("i")).toBeNull();
    const style = (pre.children[0] as HTMLElement).style;
    expect([style.display, style.getPropertyValue("content-visibility")]).toEqual([
      "block",
      "auto",
    ]);

    fillText(pre, "short again");
    expect([pre.children.length, pre.textContent]).toEqual([0, "short again"]);
  });
});
