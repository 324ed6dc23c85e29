import { describe, expect, it } from "vitest";
import { isAbsolutePath, isWebUrl } from "./openable";

describe("what the page hands to the opener", () => {
  // a URL → whether it is opened
  it.each([
    ["https://shop.test", true],
    ["http://shop.test/a?b=c", true],
    ["HTTPS://abc.tunnel.example", true],
    // the web scheme must begin the text, not appear later in it
    ["file:///x?https://y", false],
    ["javascript:alert(1)//http://y", false],
    ["xhttps://y", false],
    [" https://y", false],
    ["ftp://y", false],
    ["", false],
  ])("%j opens: %s", (url, opens) => {
    expect(isWebUrl(url)).toBe(opens);
  });

  it.each([
    ["/Users/me/shop", true],
    ["shop", false],
    ["./shop", false],
    ["~/shop", false],
    ["", false],
  ])("%j is revealed: %s", (path, revealed) => {
    expect(isAbsolutePath(path)).toBe(revealed);
  });
});
