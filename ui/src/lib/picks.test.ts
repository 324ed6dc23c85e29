import { describe, expect, it } from "vitest";
import { PICKS_KEY, readPicks, rememberPick } from "./picks";

function storage(text: string | null) {
  const map = new Map<string, string>();
  if (text !== null) map.set(PICKS_KEY, text);
  return {
    map,
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
  };
}

describe("picks", () => {
  it.each([
    [null, {}],
    ["not json", {}],
    ["[1,2]", {}],
    ["null", {}],
    ['{"a":5}', { a: 5 }],
  ])("reads %j as %j", (text, picks) => {
    expect(readPicks(storage(text))).toEqual(picks);
  });

  it("keeps the 50 newest picks", () => {
    const old = Object.fromEntries(Array.from({ length: 50 }, (_, i) => [`s${i}`, i]));
    const s = storage(JSON.stringify(old));
    rememberPick(s, { now: () => 1000 }, "new");
    const kept = readPicks(s);
    expect(Object.keys(kept)).toHaveLength(50);
    expect(kept.new).toBe(1000);
    expect(kept.s0).toBeUndefined();
  });
});
