// The Doctor view's id and the mark in front of one health check.

/** The view that shows the diagnostics, which the shell reads while it is shown. */
export const DIAGNOSTICS_TAB = "doctor";

export type MarkTone = "green" | "amber" | "red";

/** "✓" for pass, "!" for warn, "✗" for any other status. */
export function markOf(status: string): { glyph: string; tone: MarkTone } {
  if (status === "pass") return { glyph: "✓", tone: "green" };
  if (status === "warn") return { glyph: "!", tone: "amber" };
  return { glyph: "✗", tone: "red" };
}
