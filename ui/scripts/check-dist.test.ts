import { mkdtempSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
// @ts-expect-error plain script without type declarations
import { checkDist, FONT_FILES } from "./check-dist.mjs";

const SUBSETS = ["cyrillic-ext", "cyrillic", "greek", "vietnamese", "latin-ext", "latin"];

function fontCss(): string {
  const faces: string[] = [];
  for (const weight of [400, 500]) {
    for (const subset of SUBSETS) {
      const file = (ext: string) =>
        FONT_FILES.find(
          (f: string) => f.startsWith(`jetbrains-mono-${subset}-${weight}-`) && f.endsWith(ext),
        );
      const woff2 = file(".woff2")
        ? `url(./${file(".woff2")})`
        : "url(data:font/woff2;base64,AA==)";
      const woff = file(".woff") ? `url(./${file(".woff")})` : "url(data:font/woff;base64,AA==)";
      faces.push(
        `@font-face{font-family:JetBrains Mono;font-weight:${weight};src:${woff2} format("woff2"),${woff} format("woff")}`,
      );
    }
  }
  return faces.join("");
}

const HTML = `<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Pelto</title>
    <style>#splash{}</style>
    <script type="module" crossorigin src="./assets/index-AAAAAAAA.js"></script>
    <link rel="stylesheet" crossorigin href="./assets/index-BBBBBBBB.css">
  </head>
  <body>
    <div id="splash"><div class="label">Sivro Pelto</div></div>
    <div id="app"></div>
  </body>
</html>`;

let dirs: string[] = [];
afterEach(() => {
  for (const d of dirs) rmSync(d, { recursive: true, force: true });
  dirs = [];
});

function build(files: Record<string, string | null> = {}): string {
  const dir = mkdtempSync(join(tmpdir(), "dist-"));
  dirs.push(dir);
  mkdirSync(join(dir, "assets"));
  const all: Record<string, string | null> = {
    "index.html": HTML,
    "assets/index-AAAAAAAA.js": "export {}",
    "assets/index-BBBBBBBB.css": fontCss(),
    ...Object.fromEntries(FONT_FILES.map((f: string) => [`assets/${f}`, "font"])),
    ...files,
  };
  for (const [path, text] of Object.entries(all))
    if (text !== null) writeFileSync(join(dir, path), text);
  return dir;
}

describe("built folder check", () => {
  it("accepts the expected shape", () => {
    expect(checkDist(build())).toEqual([]);
  });

  const reorderedHead = HTML.replace(/(<script[^>]*><\/script>)\s*(<link[^>]*>)/, "$2\n    $1");
  it.each([
    [
      "a missing font file",
      { [`assets/${FONT_FILES[3]}`]: null },
      `missing assets/${FONT_FILES[3]}`,
    ],
    ["an extra file", { "assets/extra.png": "x" }, "unexpected file assets/extra.png"],
    ["a second script", { "assets/index-CCCCCCCC.js": "" }, "expected one script, found 2"],
    ["the style sheet before the script", { "index.html": reorderedHead }, "second in the head"],
    [
      "a script without cross-origin loading",
      { "index.html": HTML.replace('type="module" crossorigin', 'type="module"') },
      "second in the head",
    ],
    [
      "the mount point before the splash",
      {
        "index.html": HTML.replace(
          /(<div id="splash">.*<\/div><\/div>)\s*(<div id="app"><\/div>)/,
          "$2$1",
        ),
      },
      "body is not #splash then empty #app",
    ],
    [
      "another title",
      { "index.html": HTML.replace("<title>Pelto</title>", "<title>x</title>") },
      "title",
    ],
    [
      "a font rule offering woff first",
      { "assets/index-BBBBBBBB.css": fontCss().replace('format("woff2"),', 'format("woff"),') },
      "font rule without woff2 then woff",
    ],
    [
      "a font file the sheet does not name",
      {
        "assets/index-BBBBBBBB.css": fontCss().replace(
          `./${FONT_FILES[0]}`,
          "data:font/woff2;base64,AA==",
        ),
      },
      `style sheet does not name ${FONT_FILES[0]}`,
    ],
  ])("rejects %s", (_, files, problem) => {
    const problems: string[] = checkDist(build(files));
    expect(problems.some((p) => p.includes(problem))).toBe(true);
  });
});
