import { describe, expect, it } from "vitest";
import { site } from "../../testing/fixtures";
import { recentSites, relativeTime, requestActivity, timeMapOf } from "./recent";

const m = (entries: Record<string, number | undefined>) =>
  new Map(Object.entries(entries) as [string, number][]);

describe("recentSites", () => {
  const shop = site("shop");
  const blog = site("blog");
  const box = site("box", { docker: true });
  const docs = site("docs");

  it.each([
    {
      name: "equal times keep git before request before picked",
      git: { [shop.path]: 5 },
      requests: { shop: 5 },
      picks: { shop: 5 },
      want: [["shop", 5, "git"]],
    },
    {
      name: "a strictly newer later candidate wins",
      git: { [shop.path]: 5 },
      requests: { shop: 6 },
      picks: { shop: 7 },
      want: [["shop", 7, "picked"]],
    },
    {
      name: "a site with nothing is left out; newest first; ties keep the daemon's order",
      git: { [blog.path]: 3, [docs.path]: 9 },
      requests: { box: 3 },
      picks: {},
      want: [
        ["docs", 9, "git"],
        ["blog", 3, "git"],
        ["box", 3, "request"],
      ],
    },
  ])("$name", ({ git, requests, picks, want }) => {
    const got = recentSites([shop, blog, box, docs], m(git), m(requests), m(picks), 10);
    expect(got.map((e) => [e.site.name, e.time, e.reason])).toEqual(want);
  });

  it("keeps at most the limit", () => {
    const sites = Array.from({ length: 12 }, (_, i) => site(`s${i}`));
    const picks = m(Object.fromEntries(sites.map((s, i) => [s.name, i + 1])));
    const got = recentSites(sites, new Map(), new Map(), picks, 10);
    expect(got.map((e) => e.site.name)).toEqual(
      sites
        .slice(2)
        .reverse()
        .map((s) => s.name),
    );
  });

  it("reads only own, finite numbers of an activity map", () => {
    expect(Object.fromEntries(timeMapOf({ a: 1, b: "2", c: null, d: [3] }))).toEqual({ a: 1 });
    expect(timeMapOf(null).size).toBe(0);
    expect(timeMapOf([1]).size).toBe(0);
    // "constructor" is not inherited from Object.prototype here.
    expect(timeMapOf({}).get("constructor")).toBeUndefined();
  });

  it("takes the newest request per site", () => {
    const log = [
      { site: "shop", epoch_ms: 5 },
      { site: "blog", epoch_ms: 2 },
      { site: "shop", epoch_ms: 9 },
      { site: "shop", epoch_ms: 7 },
      { site: null, epoch_ms: 11 },
    ];
    expect(Object.fromEntries(requestActivity(log))).toEqual({ shop: 9, blog: 2 });
  });
});

describe("relativeTime", () => {
  it.each([
    [0, "just now"],
    [59.4, "just now"],
    [59.5, "1m ago"],
    [3599, "59m ago"],
    [3600, "1h ago"],
    [86399, "23h ago"],
    [86400, "1d ago"],
    [3 * 86400 + 5, "3d ago"],
    [-120, "just now"],
  ])("%d seconds ago reads %j", (seconds, text) => {
    const now = 1_700_000_000_000;
    expect(relativeTime(now - seconds * 1000, now)).toBe(text);
  });
});
