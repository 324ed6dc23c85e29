// The mark in front of one health check.

export type MarkTone = "green" | "amber" | "red";

/** "✓" for pass, "!" for warn, "✗" for any other status. */
export function markOf(status: string): { glyph: string; tone: MarkTone } {
  if (status === "pass") return { glyph: "✓", tone: "green" };
  if (status === "warn") return { glyph: "!", tone: "amber" };
  return { glyph: "✗", tone: "red" };
}
