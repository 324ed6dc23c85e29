import { describe, expect, it } from "vitest";
import { statusClass } from "./colours";
import { clockTime, clockTimeMillis, countOf } from "./format";

describe("times", () => {
  it("runs in the pinned zone and locale", () => {
    expect(process.env.TZ).toBe("Asia/Kathmandu");
    expect(new Date(0).getTimezoneOffset()).toBe(-330); // +05:30 in 1970
    expect(new Intl.NumberFormat().resolvedOptions().locale).toBe("de-DE");
  });

  // Asia/Kathmandu is UTC+05:45 since 1986.
  it.each([
    [Date.UTC(2026, 0, 2, 3, 4, 5, 6), "08:49:05", "08:49:05.006"],
    [Date.UTC(2026, 0, 2, 18, 14, 59, 999), "23:59:59", "23:59:59.999"],
    [Date.UTC(2026, 0, 2, 18, 15, 0, 0), "00:00:00", "00:00:00.000"],
    [Date.UTC(2026, 6, 1, 12, 0, 0, 40), "17:45:00", "17:45:00.040"],
  ])("%i → %s / %s", (ms, short, long) => {
    expect(clockTime(ms)).toBe(short);
    expect(clockTimeMillis(ms)).toBe(long);
  });

  it("counts", () => {
    expect(countOf(3, 12)).toBe("3 of 12");
  });
});

describe("traffic colours", () => {
  it.each([
    [0, "err"],
    [200, "ok"],
    [299, "ok"],
    [301, "redir"],
    [404, "warn"],
    [499, "warn"],
    [500, "err"],
    [503, "err"],
  ])("status %i is %s", (status, cls) => {
    expect(statusClass(status)).toBe(cls);
  });
});
