import { describe, expect, it } from "vitest";
import { highlight_sql } from "./highlight";

const kw = (t: string) => `<span class="tok-keyword">${t}</span>`;
const str = (t: string) => `<span class="tok-string">${t}</span>`;
const num = (t: string) => `<span class="tok-number">${t}</span>`;
const com = (t: string) => `<span class="tok-comment">${t}</span>`;
const pun = (t: string) => `<span class="tok-punct">${t}</span>`;

describe("highlight_sql", () => {
  const cases: [string, string, string][] = [
    ["empty text", "", "\n"],
    [
      "keywords in any letter case, other words plain",
      "SELECT name From users",
      `${kw("SELECT")} name ${kw("From")} users\n`,
    ],
    ["a doubled quote stays inside one string", "'it''s'", `${str("'it''s'")}\n`],
    ["double-quoted name with doubled quotes", `"a""b"`, `${str(`"a""b"`)}\n`],
    ["backtick name, no escape", "`a``b`", `${str("`a`")}${str("`b`")}\n`],
    ["a string spans lines", "'a\nb'", `${str("'a\nb'")}\n`],
    ["unclosed single quote is no string", "'abc", "'abc\n"],
    ["unclosed double quote", `"x 1`, `"x ${num("1")}\n`],
    ["line comment ends at the line feed", "-- all\nselect", `${com("-- all")}\n${kw("select")}\n`],
    [
      "block comment across lines, shortest",
      "/* a\n*/1/**/",
      `${com("/* a\n*/")}${num("1")}${com("/**/")}\n`,
    ],
    [
      "unclosed block comment: punctuation, then ordinary tokens",
      "/* select 1",
      `${pun("/*")} ${kw("select")} ${num("1")}\n`,
    ],
    ["less-than escaped inside punctuation", "a<1", `a${pun("&lt;")}${num("1")}\n`],
    ["a fraction is one number", "1.5 + 2", `${num("1.5")} ${pun("+")} ${num("2")}\n`],
    ["digits followed by letters form no number", "123abc x1", "123abc x1\n"],
    ["hyphens after punctuation join the run", "a=--b", `a${pun("=--")}b\n`],
    [
      "typed HTML comes out as text",
      `<img src=x onerror="alert(1)">&amp;`,
      `${pun("&lt;")}img src${pun("=")}x onerror${pun("=")}${str(`"alert(1)"`)}${pun("&gt;")}&amp;amp${pun(";")}\n`,
    ],
    [
      "HTML inside a comment or string",
      "-- <b>\n'<i>'",
      `${com("-- &lt;b&gt;")}\n${str("'&lt;i&gt;'")}\n`,
    ],
    ["trailing line break keeps its line", "select\n", `${kw("select")}\n\n`],
  ];
  it.each(cases)("%s", (_, input, html) => {
    expect(highlight_sql(input)).toBe(html);
  });

  it("holds nothing but token spans and escaped text", () => {
    const nasty = `</span><script>x</script>' "<!--" -- <a href=#>` + "\n/* <svg onload=1> */ `<`";
    const html = highlight_sql(nasty);
    const layer = document.createElement("pre");
    layer.innerHTML = html;
    expect(layer.textContent).toBe(nasty + "\n");
    for (const el of layer.querySelectorAll("*")) {
      expect(el.tagName).toBe("SPAN");
      expect([...el.attributes].map((a) => a.name)).toEqual(["class"]);
      expect(el.children).toHaveLength(0);
    }
  });
});
