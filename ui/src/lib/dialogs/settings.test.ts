import { describe, expect, it } from "vitest";
import { defaultPhpOptions, parkPlan, patchOf, shortPath, withFolder } from "./settings";

describe("shortPath", () => {
  it.each([
    ["/Users/ann/Code", "~/Code"],
    ["/Users/ann/Sites/work", "~/Sites/work"],
    ["/Users/ann", "~"],
    ["/Users/ann/", "~/"],
    ["/Users/", "/Users/"],
    ["/opt/www", "/opt/www"],
    ["/home/ann/Code", "/home/ann/Code"],
    ["Users/ann/Code", "Users/ann/Code"],
  ])("%j shows as %j", (folder, shown) => {
    expect(shortPath(folder)).toBe(shown);
  });
});

describe("settings rules", () => {
  it.each([
    ["8.3", ["8.4", "8.3"], ["8.4", "8.3"]],
    ["7.4", ["8.4", "8.3"], ["7.4", "8.4", "8.3"]],
    ["", [], [""]],
  ])("default %j among %j offers %j", (current, versions, options) => {
    expect(defaultPhpOptions(current, versions)).toEqual(options);
  });

  it.each([
    [2525, 2525],
    [null, null],
    [Number.NaN, null],
  ])("sends the port %j as %j, with all five members", (port, sent) => {
    const form = {
      tld: "dev",
      default_php: "8.3",
      auto_start: false,
      mail_enabled: true,
      mail_port: port,
      parked: ["/a"],
      php_versions: ["8.3"],
    };
    expect(patchOf(form)).toStrictEqual({
      tld: "dev",
      default_php: "8.3",
      auto_start: false,
      mail_enabled: true,
      mail_port: sent,
    });
  });

  it("parks the added folders and unparks the removed ones, each in its list's order", () => {
    expect(parkPlan(["/c", "/a", "/d"], ["/a", "/b", "/e"])).toEqual({
      park: ["/c", "/d"],
      unpark: ["/b", "/e"],
    });
    expect(withFolder(["/a"], "/a")).toEqual(["/a"]);
    expect(withFolder(["/a"], "/b")).toEqual(["/a", "/b"]);
  });
});
