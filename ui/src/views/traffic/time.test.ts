import { describe, expect, it } from "vitest";
import { timeOfDay } from "./time";
import { uptime } from "../tunnels/uptime";

describe("uptime", () => {
  const start = 1_760_000_000_000;
  it.each([
    [0, "0s"],
    [-5_000, "0s"],
    [999, "0s"],
    [59_999, "59s"],
    [60_000, "1m 0s"],
    [3_599_000, "59m 59s"],
    [3_600_000, "1h 0m"],
    [90_180_000, "25h 3m"],
  ])("%i ms → %s", (elapsed, text) => {
    expect(uptime(start, start + elapsed)).toBe(text);
  });
});

describe("time of day", () => {
  // Asia/Kathmandu, UTC+05:45; the tests pin de-DE as the locale.
  it.each([
    [Date.UTC(2026, 0, 2, 3, 4, 5, 6), undefined, "08:49:05"],
    [Date.UTC(2026, 0, 2, 18, 15, 0, 0), undefined, "00:00:00"],
    [Date.UTC(2026, 0, 2, 18, 15, 0, 0), "en-US", "00:00:00"],
    [Date.UTC(2026, 0, 2, 10, 0, 0, 0), "en-US", "15:45:00"],
  ])("%i in %s → %s", (ms, locale, text) => {
    expect(timeOfDay(ms, locale)).toBe(text);
  });
});
