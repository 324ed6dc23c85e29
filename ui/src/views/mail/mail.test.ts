import { describe, expect, it } from "vitest";
import { bodyOf, firstTab, messageCount, recipients, sizeText, subjectText, tabsOf } from "./mail";
import type { CapturedEmail } from "../../lib/types";

describe("sizes", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1280, "1.3 KB"], // 1.25 rounds up
    [1536, "1.5 KB"],
    [1075, "1.0 KB"], // 1.0498…
    [1076, "1.1 KB"], // 1.0507…
    [10188, "9.9 KB"],
    [10189, "10.0 KB"], // 9.9501… carries into the units
    [3328, "3.3 KB"], // 3.25 exactly
    [5 * 1024 * 1024, "5120.0 KB"], // no larger unit
  ])("%i bytes read %s", (size, text) => {
    expect(sizeText(size)).toBe(text);
  });
});

describe("texts", () => {
  it.each([
    [0, "0 messages"],
    [1, "1 message"],
    [2, "2 messages"],
  ])("%i → %s", (n, text) => {
    expect(messageCount(n)).toBe(text);
  });

  it("names an empty subject and joins recipients", () => {
    expect(subjectText("")).toBe("(no subject)");
    expect(subjectText(" ")).toBe(" ");
    expect(recipients(["a@x.test", "b@x.test"])).toBe("a@x.test, b@x.test");
    expect(recipients([])).toBe("");
  });
});

describe("reader tabs", () => {
  const base: CapturedEmail = {
    id: 1,
    from: "a@x.test",
    to: [],
    subject: "",
    received_at: "",
    received_ms: 0,
    size: 3,
    raw: "RAW",
    text: null,
    html: null,
  };
  it.each([
    [{ text: "hi", html: "<p>hi</p>" }, ["text", "html", "raw"], "text"],
    [{ text: null, html: "<p>hi</p>" }, ["html", "raw"], "html"],
    [{ text: "", html: "<p>hi</p>" }, ["html", "raw"], "html"],
    [{ text: "hi", html: null }, ["text", "raw"], "text"],
    [{ text: null, html: null }, ["raw"], "raw"],
    [{ text: "", html: "" }, ["raw"], "raw"],
  ])("%j offers %j and opens on %s", (parts, tabs, first) => {
    const m = { ...base, ...parts };
    expect(tabsOf(m)).toEqual(tabs);
    expect(firstTab(m)).toBe(first);
  });

  it.each([
    [{ text: "t", html: "h" }, "html", "html"],
    [{ text: "t", html: "h" }, "text", "text"],
    [{ text: "t", html: "h" }, "raw", "raw"],
    [{ text: "t", html: null }, "html", "raw"],
    [{ text: null, html: "h" }, "text", "raw"],
  ] as const)("%j on tab %s shows %s", (parts, tab, shown) => {
    expect(bodyOf({ ...base, ...parts }, tab)).toBe(shown);
  });
});
