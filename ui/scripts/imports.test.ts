import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
// @ts-expect-error plain script without type declarations
import { circles, importGraph } from "./imports.mjs";

const SRC = join(import.meta.dirname, "..", "src");

let dir = "";
afterEach(() => dir && rmSync(dir, { recursive: true, force: true }));

function tree(files: Record<string, string>): string {
  dir = mkdtempSync(join(tmpdir(), "imports-"));
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(dir, name)), { recursive: true });
    writeFileSync(join(dir, name), text);
  }
  return dir;
}

describe("the page's imports", () => {
  it("hold no circle", () => {
    expect(circles(importGraph(SRC))).toEqual([]);
  });

  it("keep lib free of the views", () => {
    const graph: Map<string, string[]> = importGraph(SRC);
    const crossing = [...graph].flatMap(([file, targets]) =>
      file.startsWith("lib/")
        ? targets.filter((t) => t.startsWith("views/")).map((t) => `${file} → ${t}`)
        : [],
    );
    expect(crossing).toEqual([]);
  });

  it("finds a circle through type imports, Svelte components and rune modules", () => {
    const root = tree({
      "a.ts": 'import type { B } from "./b.svelte";\n',
      "b.svelte.ts": 'export { c } from "./c.svelte";\n',
      "c.svelte": '<script lang="ts">\n  import { a } from "./a";\n</script>\n',
      "d.ts": 'import "./a";\nimport { x } from "svelte";\n',
    });
    expect(circles(importGraph(root))).toEqual([["a.ts", "b.svelte.ts", "c.svelte", "a.ts"]]);
  });

  it("finds none in a tree without one", () => {
    const root = tree({
      "a.ts": 'import { b } from "./b";\nimport { c } from "./c";\n',
      "b.ts": 'import { c } from "./c";\n',
      "c.ts": "export const c = 1;\n",
    });
    expect(circles(importGraph(root))).toEqual([]);
  });
});
