import { describe, expect, it } from "vitest";
import { site } from "../../testing/fixtures";
import { fuzzyScore, rankBy, siteScore } from "./score";

describe("fuzzyScore", () => {
  it.each([
    // query, target, score
    ["app", "myapp.test", 9.5],
    ["mt", "myapp.test", 14.5],
    ["nv", "NodeView", 14.6],
    ["a b", "ab.test", 15.65],
    ["test", "myapp.test", 25.5],
    ["sh", "/Users/ann/Code/shop", -11],
    ["xyz", "myapp.test", null],
    ["", "myapp.test", 0],
    ["   ", "anything", 0],
    ["APP", "myapp.test", 9.5],
    ["sp", "shop", 12 - 2 - 0.2],
    ["ab", "ba", null],
    ["b", "a_b", 5.85],
    ["b", "aB", -1 + 6 - 0.1],
    ["b", "AB", -1 - 0.1],
  ])("%j in %j scores %j", (query, target, score) => {
    expect(fuzzyScore(query, target)).toBe(score);
  });

  it("takes the leftmost match and never goes back", () => {
    // The first "a" is taken even though a later one would start a run.
    expect(fuzzyScore("ab", "a-xab")).toBe(12 - 3 - 0.25);
  });

  it("scores a site's host name with the bonus, else its path without", () => {
    expect(siteScore(site("shop"), "shop")).toBe(45.55);
    const onlyPath = site("x", { hostname: "x.test", path: "/srv/warehouse" });
    expect(siteScore(onlyPath, "ware")).toBe(fuzzyScore("ware", "/srv/warehouse"));
    expect(siteScore(onlyPath, "zzz")).toBeNull();
  });
});

describe("rankBy", () => {
  it("drops the unmatched, sorts best first, keeps the order of ties and cuts", () => {
    const scores: Record<string, number | null> = { a: 1, b: null, c: 5, d: 1, e: 5 };
    const ranked = rankBy(Object.keys(scores), (k) => scores[k]);
    expect(ranked).toEqual(["c", "e", "a", "d"]);
    expect(rankBy(Object.keys(scores), (k) => scores[k], 3)).toEqual(["c", "e", "a"]);
  });
});
