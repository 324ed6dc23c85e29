import { describe, expect, it } from "vitest";
import { markOf } from "./doctor";

describe("doctor marks", () => {
  it.each([
    ["pass", "✓", "green"],
    ["warn", "!", "amber"],
    ["fail", "✗", "red"],
    ["unknown", "✗", "red"],
    ["PASS", "✗", "red"],
  ])("%s → %s", (status, glyph, tone) => {
    expect(markOf(status)).toEqual({ glyph, tone });
  });
});
