import { describe, expect, it } from "vitest";
import { splitForCut } from "./middle-cut";

describe("splitForCut", () => {
  it.each([
    ["/home/ann/Code/site-one", "/home/ann/Code", "/site-one"],
    ["/home/ann/Code/site-one/", "/home/ann/Code", "/site-one/"],
    ["🐳 127.0.0.1:3001", "🐳 127.0.0.1", ":3001"],
    ["http://127.0.0.1:3000", "http://127.0.0.1", ":3000"],
    ["http://127.0.0.1:3000/", "http://127.0.0.1", ":3000/"],
    ["http://app.internal/api", "http://app.internal", "/api"],
    ["🐳 running", "🐳 running", ""],
    ["/", "/", ""],
    ["site", "site", ""],
    ["", "", ""],
  ])("%j keeps %j cuttable and %j whole", (text, head, tail) => {
    expect(splitForCut(text)).toEqual({ head, tail });
    expect(head + tail).toBe(text);
  });
});
