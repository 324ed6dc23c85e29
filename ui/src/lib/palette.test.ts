import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";

const css = readFileSync(resolve(__dirname, "../app.css"), "utf8");

function block(selector: string): Record<string, string> {
  const at = css.indexOf(`${selector} {`);
  const body = css.slice(at, css.indexOf("}", at));
  return Object.fromEntries(
    [...body.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]),
  );
}

// variable, dark value, light value (null: the same in both themes)
const PALETTE: [string, string, string | null][] = [
  ["--bg", "#16161e", "#fff"],
  ["--bg-2", "#1a1b26", "#f5f6fa"],
  ["--bg-3", "#1f2030", "#eceef3"],
  ["--panel", "#1e1f2b", "#fff"],
  ["--border", "#2a2b3c", "#d8dbe3"],
  ["--text", "#c0caf5", "#2a2e3a"],
  ["--text-dim", "#787c99", "#6b7080"],
  ["--accent", "#7aa2f7", "#3b6fd6"],
  ["--accent-2", "#2f3650", "#dbe4f7"],
  ["--green", "#9ece6a", "#3f9142"],
  ["--red", "#f7768e", "#d6435b"],
  ["--amber", "#e0af68", null],
  ["--brand", "#fb923c", null],
];

describe("palette", () => {
  const dark = block(":root");
  const light = block(':root[data-theme="light"]');
  it.each(PALETTE)("%s is %s, light %s", (name, darkValue, lightValue) => {
    expect(dark[name]).toBe(darkValue);
    expect(light[name]).toBe(lightValue ?? undefined);
  });

  it("sets no light value beyond the palette's", () => {
    expect(Object.keys(light).sort()).toEqual(
      PALETTE.filter(([, , l]) => l !== null)
        .map(([n]) => n)
        .sort(),
    );
  });
});
