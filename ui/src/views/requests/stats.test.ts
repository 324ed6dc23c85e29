import { describe, expect, it } from "vitest";
import { requestEntry } from "../../testing/traffic-records";
import { isSlow, requestStats, roundedRatio } from "./stats";
import type { RequestEntry } from "../../lib/types";

const entry = (status: number, duration_ms: number): RequestEntry =>
  requestEntry(1, { status, duration_ms });

describe("request statistics", () => {
  it.each<[string, RequestEntry[], number, number, number]>([
    ["an empty log", [], 0, 0, 0],
    ["one in three failed", [entry(200, 10), entry(0, 20), entry(302, 30)], 3, 20, 33],
    ["one in two failed", [entry(404, 1), entry(200, 2)], 2, 2, 50],
    ["a half rounds up", [entry(200, 1), entry(200, 2)], 2, 2, 0],
    ["below a half rounds down", [entry(200, 1), entry(200, 1), entry(200, 2)], 3, 1, 0],
    ["one in eight: 12.5% is 13%", [entry(500, 0), ...Array(7).fill(entry(200, 0))], 8, 0, 13],
    ["399 is no error, 400 is", [entry(399, 5), entry(400, 5)], 2, 5, 50],
  ])("%s", (_, entries, shown, average, errors) => {
    expect(requestStats(entries)).toEqual({ shown, average, errors });
  });

  it("rounds halves up in whole numbers", () => {
    expect(roundedRatio(1, 3)).toBe(0);
    expect(roundedRatio(5, 2)).toBe(3);
    expect(roundedRatio(7, 2)).toBe(4);
  });

  it.each([
    [499, false],
    [500, true],
  ])("%i ms slow: %s", (ms, slow) => {
    expect(isSlow(ms)).toBe(slow);
  });
});
