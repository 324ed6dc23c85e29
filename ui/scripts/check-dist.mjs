#!/usr/bin/env node
// Checks the built page folder: exactly the document, one script, one style
// sheet and the 18 font files; the document's head in order (splash style,
// module script, style sheet); the splash before the empty mount point; and
// every font the style sheet names present, the rest inline.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const FONT_FILES = [
  "jetbrains-mono-latin-400-normal-V6pRDFza.woff2",
  "jetbrains-mono-latin-400-normal-6-qcROiO.woff",
  "jetbrains-mono-latin-500-normal-BWZEU5yA.woff2",
  "jetbrains-mono-latin-500-normal-CJOVTJB7.woff",
  "jetbrains-mono-latin-ext-400-normal-Bc8Ftmh3.woff2",
  "jetbrains-mono-latin-ext-400-normal-fXTG6kC5.woff",
  "jetbrains-mono-latin-ext-500-normal-Cut-4mMH.woff2",
  "jetbrains-mono-latin-ext-500-normal-ckzbgY84.woff",
  "jetbrains-mono-cyrillic-400-normal-BEIGL1Tu.woff2",
  "jetbrains-mono-cyrillic-400-normal-ugxPyKxw.woff",
  "jetbrains-mono-cyrillic-500-normal-DmUKJPL_.woff2",
  "jetbrains-mono-cyrillic-500-normal-DJqRU3vO.woff",
  "jetbrains-mono-greek-400-normal-C190GLew.woff2",
  "jetbrains-mono-greek-400-normal-B9oWc5Lo.woff",
  "jetbrains-mono-greek-500-normal-JpySY46c.woff2",
  "jetbrains-mono-greek-500-normal-D7SFKleX.woff",
  "jetbrains-mono-vietnamese-400-normal-CqNFfHCs.woff",
  "jetbrains-mono-vietnamese-500-normal-DNRqzVM1.woff",
];

function walk(root, dir = root) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? walk(root, path) : [relative(root, path)];
  });
}

/** Returns the problems found in the built folder `dist`; none when it is as expected. */
export function checkDist(dist) {
  const problems = [];
  const fail = (text) => problems.push(text);

  let files;
  try {
    files = walk(dist).sort();
  } catch {
    return [`${dist} is missing; run \`npm run build\` first`];
  }

  const scripts = files.filter((f) => /^assets\/index-[\w-]{8}\.js$/.test(f));
  const sheets = files.filter((f) => /^assets\/index-[\w-]{8}\.css$/.test(f));
  if (scripts.length !== 1) fail(`expected one script, found ${scripts.length}`);
  if (sheets.length !== 1) fail(`expected one style sheet, found ${sheets.length}`);
  const expected = ["index.html", ...scripts, ...sheets, ...FONT_FILES.map((f) => `assets/${f}`)];
  for (const f of expected) if (!files.includes(f)) fail(`missing ${f}`);
  for (const f of files) if (!expected.includes(f)) fail(`unexpected file ${f}`);
  if (files.length !== 21) fail(`expected 21 files, found ${files.length}`);

  // The document.
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const head = /<head>([\s\S]*)<\/head>/.exec(html)?.[1] ?? "";
  const body = /<body>([\s\S]*)<\/body>/.exec(html)?.[1] ?? "";
  if (!/^<!doctype html>/i.test(html)) fail("document is not HTML5");
  if (!/<html lang="en">/.test(html)) fail("document language is not en");
  if (!/<meta charset="UTF-8"/i.test(head)) fail("no UTF-8 charset");
  if (!/<meta name="viewport" content="width=device-width, initial-scale=1.0"/.test(head)) {
    fail("viewport is not width=device-width, initial-scale=1.0");
  }
  if (!/<title>Pelto<\/title>/.test(head)) fail('title is not "Pelto"');
  const order = [...head.matchAll(/<(style|script|link)\b([^>]*)>/g)].map(([, tag, attrs]) => ({
    tag,
    attrs,
  }));
  const [style, script, link] = order;
  if (order.length !== 3) fail(`head holds ${order.length} style/script/link elements, not 3`);
  if (style?.tag !== "style") fail("head does not start with the splash style block");
  if (
    script?.tag !== "script" ||
    !/type="module"/.test(script.attrs) ||
    !/\bcrossorigin\b/.test(script.attrs) ||
    !script.attrs.includes(`src="./${scripts[0]}"`)
  ) {
    fail("second in the head is not the module script with cross-origin loading");
  }
  if (
    link?.tag !== "link" ||
    !/rel="stylesheet"/.test(link.attrs) ||
    !/\bcrossorigin\b/.test(link.attrs) ||
    !link.attrs.includes(`href="./${sheets[0]}"`)
  ) {
    fail("third in the head is not the style sheet with cross-origin loading");
  }
  const splashAt = body.indexOf('<div id="splash">');
  const appAt = body.indexOf('<div id="app"></div>');
  if (splashAt < 0 || appAt < 0 || splashAt > appAt) fail("body is not #splash then empty #app");
  if (!body.includes("Sivro Pelto")) fail("splash label missing");

  // The style sheet's fonts.
  if (sheets.length === 1) {
    const css = readFileSync(join(dist, sheets[0]), "utf8");
    const faces = css.match(/@font-face\s*\{[^}]*\}/g) ?? [];
    if (faces.length !== 12) fail(`expected 12 font rules, found ${faces.length}`);
    for (const face of faces) {
      if (!/font-family:\s*"?JetBrains Mono"?/.test(face)) fail("font rule of another family");
      const forms = [...face.matchAll(/format\("?(woff2?)"?\)/g)].map((m) => m[1]);
      if (forms.join(",") !== "woff2,woff") fail(`font rule without woff2 then woff: ${forms}`);
    }
    const named = [...css.matchAll(/url\((?!data:)["']?\.?\/?([^)"']+)["']?\)/g)].map((m) => m[1]);
    for (const f of FONT_FILES) if (!named.includes(f)) fail(`style sheet does not name ${f}`);
    for (const n of named) if (!FONT_FILES.includes(n)) fail(`style sheet names unknown ${n}`);
    const inline = (css.match(/url\(["']?data:font\/woff2?/g) ?? []).length;
    if (inline !== 6) fail(`expected 6 inline font forms, found ${inline}`);
  }
  return problems;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dist = resolve(process.argv[2] ?? fileURLToPath(new URL("../dist/", import.meta.url)));
  const problems = checkDist(dist);
  if (problems.length) {
    for (const p of problems) console.error(`check-dist: ${p}`);
    process.exit(1);
  }
  console.log("check-dist: 21 files, head order and fonts as expected");
}
