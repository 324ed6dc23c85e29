import { describe, expect, it } from "vitest";
import { MAX_SHOWN, prettyPayload, reindentJson } from "./payload";

describe("payload re-indenting", () => {
  it.each([
    ["member order", '{"b":1,"2":2}', '{\n  "b": 1,\n  "2": 2\n}'],
    [
      "big integers and number texts",
      "[12345678901234567890,1.0,-0,1E+400,2.50e-3]",
      "[\n  12345678901234567890,\n  1.0,\n  -0,\n  1E+400,\n  2.50e-3\n]",
    ],
    [
      "braces, quotes and escapes inside strings",
      '{"a{":"}],\\"x\\"","\\u00e9\\n":"\\/"}',
      '{\n  "a{": "}],\\"x\\"",\n  "\\u00e9\\n": "\\/"\n}',
    ],
    ["duplicate members", '{"a":1,"a":2}', '{\n  "a": 1,\n  "a": 2\n}'],
    [
      "nesting and empty containers",
      ' { "a" : [ 1 , { } , [ ] , { "b" : null } ] , "c" : { } }\n',
      '{\n  "a": [\n    1,\n    {},\n    [],\n    {\n      "b": null\n    }\n  ],\n  "c": {}\n}',
    ],
    ["already indented", '{\n    "a": true\n}', '{\n  "a": true\n}'],
    ["a scalar", '  "text"  ', '"text"'],
    ["empty object", "{ }", "{}"],
  ])("%s", (_, body, shown) => {
    expect(prettyPayload(body)).toBe(shown);
  });

  it("lays out like the standard writer when nothing is lost", () => {
    for (const body of [
      '{"user":{"id":7,"tags":["a","b"],"meta":{}},"list":[[1,2],[]],"ok":false}',
      '[{"x":-1.5}]',
      "[[[[]]]]",
    ]) {
      expect(reindentJson(body)).toBe(JSON.stringify(JSON.parse(body), null, 2));
    }
  });

  it.each([
    ["form data", "a=1&b=%7B%7D"],
    ["plain text", "hello {world}"],
    ["empty", ""],
    ["only blanks", "  \n"],
    ["trailing comma", '{"a":1,}'],
    ["unclosed", '{"a":[1,2]'],
    ["truncated string", '{"a":"abc'],
    ["two values", "{} {}"],
    ["single quotes", "{'a':1}"],
    ["leading zero", "[01]"],
    ["bare minus", "[-]"],
    ["literal with tail", "[truex]"],
    ["raw control character", '["a\tb"]'],
    ["bad escape", '["\\x41"]'],
    ["name without colon", '{"a" 1}'],
    ["number as name", "{1:2}"],
    ["mismatched close", "[1}"],
  ])("%s is shown unchanged", (_, body) => {
    expect(reindentJson(body)).toBeNull();
    expect(prettyPayload(body)).toBe(body);
  });

  it("re-indents deep nesting without recursion, up to a size", () => {
    const nested = (depth: number) => "[".repeat(depth) + "]".repeat(depth);
    expect(reindentJson(nested(1500))!.split("\n")).toHaveLength(2 * 1500 - 1);
    expect(reindentJson("[".repeat(100_000))).toBeNull();
    // 100,000 levels would re-indent to about 10^10 characters
    expect(prettyPayload(nested(100_000))).toBe(nested(100_000));
    const wide = "[".repeat(1000) + "1,".repeat(10_000) + "1" + "]".repeat(1000);
    expect(reindentJson(wide)).toBeNull();
    expect(reindentJson(nested(1500))!.length).toBeLessThan(MAX_SHOWN);
  });
});
