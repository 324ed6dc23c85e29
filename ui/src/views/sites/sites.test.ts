import { describe, expect, it } from "vitest";
import { siteUrl } from "../../lib/format";
import { site } from "../../testing/fixtures";
import {
  driverBadge,
  fitTooltip,
  hostDetail,
  nodeOptions,
  phpOptions,
  removeQuestion,
  siteMatchesFilter,
  siteRow,
  visibleSites,
} from "./sites";

const shop = site("shop", {
  hostname: "shop.test",
  path: "/Users/ana/Code/Storefront",
  driver: "wordpress",
  php: "8.2",
  node: "20",
});

describe("site filter", () => {
  it.each([
    ["", true],
    ["   \t ", true],
    ["SHOP", true],
    ["storefront", true],
    ["word 8.2", true],
    ["8.2 word", true],
    ["code shop.test", true],
    ["shop laravel", false],
    ["20", false], // the Node version is not searched
    ["sfront", false], // no fuzzy matching
  ])("%j matches: %s", (filter, matches) => {
    expect(siteMatchesFilter(shop, filter)).toBe(matches);
  });

  it("searches the name only through the other fields", () => {
    const renamed = site("blog", { hostname: "news.test", path: "/srv/news" });
    expect(siteMatchesFilter(renamed, "blog")).toBe(false);
  });

  it("focus mode wins over the filter text", () => {
    const sites = [site("a"), site("b"), site("c")];
    expect(visibleSites(sites, "", "b").map((s) => s.name)).toEqual(["b"]);
    expect(visibleSites(sites, "zzz", "b").map((s) => s.name)).toEqual(["b"]);
    expect(visibleSites(sites, "zzz", "gone")).toEqual([]);
    expect(visibleSites(sites, "b.test", null).map((s) => s.name)).toEqual(["b"]);
  });
});

describe("site cells", () => {
  it.each([
    [{ secure: true }, "https://shop.test"],
    [{ secure: false }, "http://shop.test"],
  ])("site_url of %j", (extra, url) => {
    expect(siteUrl({ ...shop, ...extra })).toBe(url);
  });

  it.each([
    [{}, "/Users/ana/Code/Storefront"],
    [{ docker: true, docker_running: true, proxy_to: "127.0.0.1:8080" }, "🐳 127.0.0.1:8080"],
    [{ docker: true, docker_running: true }, "🐳 running"],
    [{ docker: true, docker_running: false, proxy_to: "x" }, "🐳 stopped"],
  ])("host detail of %j", (extra, detail) => {
    expect(hostDetail({ ...shop, ...extra })).toBe(detail);
  });

  it.each([
    [{ driver: "laravel" as const }, { text: "laravel", tint: "laravel" }],
    [
      { driver: "proxy" as const, docker: true },
      { text: "🐳 docker", tint: "proxy" },
    ],
  ])("driver badge of %j", (extra, badge) => {
    expect(driverBadge({ ...shop, ...extra })).toEqual(badge);
  });

  it.each([
    [{ driver: "laravel" as const }, { proxy: false, docker: false, dev: true }],
    [{ driver: "proxy" as const }, { proxy: true, docker: false, dev: false }],
    [
      { driver: "laravel" as const, docker: true },
      { proxy: false, docker: true, dev: false },
    ],
    [
      { driver: "proxy" as const, docker: true },
      { proxy: true, docker: true, dev: false },
    ],
  ])("row kind of %j: the dev button only for a plain site", (extra, kind) => {
    const record = { ...shop, ...extra };
    expect(siteRow(record)).toEqual({
      url: siteUrl(record),
      detail: hostDetail(record),
      badge: driverBadge(record),
      ...kind,
    });
  });

  it.each([
    ["8.2", ["8.3", "8.2"], ["8.3", "8.2"]],
    ["7.4", ["8.3", "8.2"], ["7.4", "8.3", "8.2"]],
  ])("PHP options for %s among %j", (php, versions, options) => {
    expect(phpOptions({ ...shop, php }, versions)).toEqual(options);
  });

  it.each([
    [undefined, ["20", "22"], ["20", "22"]],
    ["20", ["20", "22"], ["20", "22"]],
    ["16", ["20", "22"], ["16", "20", "22"]],
  ])("Node options for %j among %j", (node, majors, options) => {
    expect(nodeOptions({ ...shop, node }, majors)).toEqual(options);
  });

  it("the fit tooltip lists at most three users per problem", () => {
    const text = fitTooltip(shop, [
      {
        kind: "ext",
        detail: "ext-intl missing",
        needed_by: ["a", "b", "c", "d", "e"],
        dev_only: false,
      },
      { kind: "ini", detail: "memory_limit below 256M", needed_by: [], dev_only: false },
    ]);
    expect(text).toBe(
      "Asks more of PHP 8.2 than it gives:\n" +
        "• ext-intl missing (a, b, c)\n" +
        "• memory_limit below 256M\n\n" +
        "pelto php check shop",
    );
  });

  it("asks before removing with the host and the kept folder", () => {
    expect(removeQuestion(shop)).toBe(
      "Remove shop.test from the list?\n\n" +
        "The project files in /Users/ana/Code/Storefront are kept — this only hides it from Pelto.",
    );
  });
});
