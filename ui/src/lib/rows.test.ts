import { describe, expect, it } from "vitest";
import { byId, byIndex, reuseRows, rowKey } from "./rows";

const row = (id: number, status = 200) => ({ id, status, path: `/p${id}` });

describe("reusing rows", () => {
  it("keeps the previous list when nothing changed", () => {
    const before = [row(3), row(2), row(1)];
    expect(reuseRows(before, structuredClone(before), byId)).toBe(before);
    expect(reuseRows([], [], byId)).toEqual([]);
  });

  it("keeps unchanged records when rows come, go or change", () => {
    const before = [row(2), row(1)];
    const after = reuseRows(before, [row(3), row(2), row(1, 500)], byId);
    expect(after).toEqual([row(3), row(2), row(1, 500)]);
    expect(after[1]).toBe(before[0]);
    expect(after[2]).not.toBe(before[1]);
  });

  it("sees a dropped row and a changed order", () => {
    const before = [row(2), row(1)];
    const dropped = reuseRows(before, [row(2)], byId);
    expect(dropped).not.toBe(before);
    expect(dropped[0]).toBe(before[0]);
    const swapped = reuseRows(before, [row(1), row(2)], byId);
    expect(swapped).not.toBe(before);
    expect(swapped[0]).toBe(before[1]);
  });

  it("matches rows without an id by their place", () => {
    const before = [{ path: "/a" }, { path: "/b" }];
    expect(reuseRows(before, [{ path: "/a" }, { path: "/b" }], byIndex)).toBe(before);
    const shifted = reuseRows(before, [{ path: "/c" }, { path: "/a" }], byIndex);
    expect(shifted[0]).not.toBe(before[0]);
  });

  it("keeps a record once when ids repeat, so every row has its own key", () => {
    const before = [row(1)];
    const after = reuseRows(before, [row(1), row(1)], byId);
    expect(after[0]).toBe(before[0]);
    expect(after[1]).not.toBe(before[0]);
    expect(new Set(after.map(rowKey)).size).toBe(2);
    expect(rowKey(after[0])).toBe(rowKey(before[0]));
  });
});
