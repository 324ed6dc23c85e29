import { describe, expect, it } from "vitest";
import { badgeOf, dateText, levelTone, sourceForSite, startPick, visibleEntries } from "./logs";
import type { LogEntry } from "../../lib/types";

const src = (name: string, path: string, kind = "laravel") => ({ name, path, kind });

describe("look", () => {
  it.each([
    ["laravel", "L", "red"],
    ["service", "P", "accent"],
    ["php", "P", "dim"],
    ["", "P", "dim"],
  ])("kind %j → %s %s", (kind, letter, tone) => {
    expect(badgeOf(kind)).toEqual({ letter, tone });
  });

  it.each([
    ["ERROR", "red"],
    ["error", "red"],
    ["Warning", "amber"],
    ["warn", "plain"],
    ["INFO", "accent"],
    ["notice", "accent"],
    ["debug", "plain"],
    ["critical", "plain"],
  ])("level %s → %s", (level, tone) => {
    expect(levelTone(level)).toBe(tone);
  });

  it("shows a dash for an empty date and the daemon's text otherwise", () => {
    expect(dateText("")).toBe("—");
    expect(dateText("2026-12-17 10:00:00")).toBe("2026-12-17 10:00:00");
  });
});

describe("search", () => {
  const entries: LogEntry[] = [
    { level: "ERROR", datetime: "2026-12-17 10:00:01", message: "Disk full" },
    { level: "info", datetime: "", message: "Queue started", context: "{}" },
    { level: "WARNING", datetime: "2026-12-17 10:00:03", message: "Slow query on users" },
  ];
  const messages = (search: string) => visibleEntries(entries, search).map((e) => e.message);

  it.each([
    ["", ["Disk full", "Queue started", "Slow query on users"]],
    ["   ", ["Disk full", "Queue started", "Slow query on users"]],
    ["disk", ["Disk full"]],
    ["QUEUE", ["Queue started"]],
    ["error", ["Disk full"]], // the level counts
    ["10:00:03", ["Slow query on users"]], // the date counts
    ["fullerror", ["Disk full"]], // across message and level
    ["usersWARNING2026", ["Slow query on users"]], // across all three
    [" query", ["Slow query on users"]], // a leading blank must be in the text
    [" disk", []],
    ["full ", []], // a trailing blank too
    ["nothing", []],
  ])("%j leaves %j", (search, shown) => {
    expect(messages(search)).toEqual(shown);
  });
});

describe("the source of a site", () => {
  const sources = [
    src("nginx", "/var/log/nginx/error.log", "service"),
    src("site-old", "/Users/me/site-old/storage/logs/laravel.log"),
    src("site", "/Users/me/site/storage/logs/laravel.log"),
    src("site worker", "/Users/me/site/storage/logs/worker.log"),
  ];

  it.each([
    ["/Users/me/site", "/Users/me/site/storage/logs/laravel.log"],
    ["/Users/me/site/", "/Users/me/site/storage/logs/laravel.log"],
    ["/Users/me/site-old", "/Users/me/site-old/storage/logs/laravel.log"],
    ["/Users/me/si", undefined],
    ["/Users/me/site/storage/logs/laravel.log", undefined],
  ])("%s → %s", (sitePath, path) => {
    expect(sourceForSite(sources, sitePath)?.path).toBe(path);
  });

  it("never takes a neighbour whose name only starts with the site's", () => {
    const onlyOld = [src("old", "/Users/me/site-old/storage/logs/laravel.log")];
    expect(sourceForSite(onlyOld, "/Users/me/site")).toBeUndefined();
  });

  it.each([
    // sitePath, selected, select, toast
    [null, null, "/var/log/nginx/error.log", false],
    ["/Users/me/site", null, "/Users/me/site/storage/logs/laravel.log", false],
    ["/Users/me/gone", null, "/var/log/nginx/error.log", true],
    ["/Users/me/site", "/var/log/nginx/error.log", null, false],
    ["/Users/me/gone", "/var/log/nginx/error.log", null, false],
  ])("site %s with %s selected picks %s (toast %s)", (sitePath, selected, select, noSiteLog) => {
    expect(startPick(sources, sitePath, selected)).toEqual({ select, noSiteLog });
  });

  it("has nothing to pick in an empty list, and still says the site has no log", () => {
    expect(startPick([], null, null)).toEqual({ select: null, noSiteLog: false });
    expect(startPick([], "/Users/me/site", null)).toEqual({ select: null, noSiteLog: true });
  });
});
