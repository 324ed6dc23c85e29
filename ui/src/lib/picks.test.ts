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
    ["42", {}],
    ['"text"', {}],
    ["[1,2]", {}],
    ["null", {}],
    ['{"a":5}', { a: 5 }],
    ['{"a":5,"b":"yesterday"}', {}],
    ['{"a":{"t":5}}', {}],
    ['{"a":1e999}', {}],
    ['{"__proto__":7,"constructor":8}', { ["__proto__"]: 7, constructor: 8 }],
  ])("reads %j as %j", (text, picks) => {
    expect(Object.fromEntries(readPicks(storage(text)))).toEqual(picks);
  });

  it("reads none when the storage itself fails", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {},
    };
    expect(readPicks(broken).size).toBe(0);
  });

  it("keeps the 50 newest picks", () => {
    const old = Object.fromEntries(Array.from({ length: 50 }, (_, i) => [`s${i}`, i + 1]));
    const s = storage(JSON.stringify(old));
    rememberPick(s, { now: () => 1000 }, "new");
    const kept = readPicks(s);
    expect(kept.size).toBe(50);
    expect(kept.get("new")).toBe(1000);
    expect(kept.has("s0")).toBe(false);
    expect(kept.get("s1")).toBe(2);
  });

  it("starts afresh over damaged storage and ignores a failing write", () => {
    const s = storage('{"a":"x"}');
    rememberPick(s, { now: () => 9 }, "shop");
    expect(JSON.parse(s.map.get(PICKS_KEY)!)).toEqual({ shop: 9 });
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new Error("quota");
      },
    };
    expect(() => rememberPick(full, { now: () => 9 }, "shop")).not.toThrow();
  });
});
