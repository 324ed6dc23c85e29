import { describe, expect, it } from "vitest";
import { commandKey, isMac, shortcut, type PlatformInfo } from "./key-labels";

const SAFARI_UA =
  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)";
const WEBKITGTK_UA =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";

describe("key labels", () => {
  it.each<[string, PlatformInfo, boolean]>([
    ["macOS WebKit", { platform: "MacIntel", userAgent: SAFARI_UA }, true],
    ["an Apple silicon Mac, which reports MacIntel too", { platform: "MacIntel" }, true],
    ["iPad", { platform: "iPad" }, true],
    ["WebKitGTK on Linux", { platform: "Linux x86_64", userAgent: WEBKITGTK_UA }, false],
    ["no platform, a macOS user agent", { platform: "", userAgent: SAFARI_UA }, true],
    ["no platform, a Linux user agent", { platform: "", userAgent: WEBKITGTK_UA }, false],
    ["nothing known", {}, false],
  ])("%s: macOS %s", (_, info, mac) => {
    expect(isMac(info)).toBe(mac);
  });

  const MAC = { platform: "MacIntel" };
  const LINUX = { platform: "Linux x86_64" };
  it.each([
    ["K", MAC, "⌘K"],
    [",", MAC, "⌘,"],
    ["F", MAC, "⌘F"],
    ["⏎", MAC, "⌘⏎"],
    ["K", LINUX, "Ctrl+K"],
    [",", LINUX, "Ctrl+,"],
    ["F", LINUX, "Ctrl+F"],
    ["⏎", LINUX, "Ctrl+⏎"],
  ])("%s on %o reads %s", (key, info, label) => {
    expect(shortcut(key, info)).toBe(label);
  });

  it("names the command key alone for a hint's key caps", () => {
    expect([commandKey(MAC), commandKey(LINUX)]).toEqual(["⌘", "Ctrl"]);
  });
});
