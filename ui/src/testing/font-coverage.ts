// Which characters the page's bundled monospace font draws itself: a
// character counts when a face of the font's style sheet claims it (its
// `unicode-range`) and that face's file maps it to a glyph. Read from the
// WOFF files the style sheets name, as the browser would pick them.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { inflateSync } from "node:zlib";

const require = createRequire(import.meta.url);

interface Face {
  ranges: [number, number][];
  file: string;
}

function facesOf(sheet: string): Face[] {
  const path = require.resolve(sheet);
  const css = readFileSync(path, "utf8");
  const faces: Face[] = [];
  for (const block of css.matchAll(/@font-face\s*{([^}]*)}/g)) {
    const body = block[1]!;
    const woff = /url\(([^)]+\.woff)\) format\('woff'\)/.exec(body);
    const range = /unicode-range:\s*([^;]+);/.exec(body);
    if (!woff || !range) continue;
    const ranges = range[1]!.split(",").map((part): [number, number] => {
      const [from, to] = part.trim().replace(/^U\+/i, "").split("-");
      return [parseInt(from!, 16), parseInt(to ?? from!, 16)];
    });
    faces.push({ ranges, file: resolve(dirname(path), woff[1]!) });
  }
  return faces;
}

/** The code points a WOFF (1.0) file's character map gives a glyph. */
function mappedCodePoints(file: string): Set<number> {
  const woff = readFileSync(file);
  let cmap: Buffer | undefined;
  for (let i = 0; i < woff.readUInt16BE(12); i++) {
    const entry = 44 + i * 20;
    if (woff.toString("latin1", entry, entry + 4) !== "cmap") continue;
    const [offset, stored, length] = [4, 8, 12].map((at) => woff.readUInt32BE(entry + at));
    const data = woff.subarray(offset!, offset! + stored!);
    cmap = stored! < length! ? inflateSync(data) : data;
  }
  if (!cmap) throw new Error(`${file} has no character map`);
  const points = new Set<number>();
  for (let i = 0; i < cmap.readUInt16BE(2); i++) {
    const table = cmap.readUInt32BE(4 + i * 8 + 4);
    const format = cmap.readUInt16BE(table);
    if (format === 4) {
      const segments = cmap.readUInt16BE(table + 6) / 2;
      const ends = table + 14;
      const starts = ends + segments * 2 + 2;
      const deltas = starts + segments * 2;
      const offsets = deltas + segments * 2;
      for (let s = 0; s < segments; s++) {
        const start = cmap.readUInt16BE(starts + 2 * s);
        const end = cmap.readUInt16BE(ends + 2 * s);
        const delta = cmap.readInt16BE(deltas + 2 * s);
        const rangeOffset = cmap.readUInt16BE(offsets + 2 * s);
        for (let c = start; c <= end && c !== 0xffff; c++) {
          let glyph = (c + delta) & 0xffff;
          if (rangeOffset !== 0) {
            glyph = cmap.readUInt16BE(offsets + 2 * s + rangeOffset + 2 * (c - start));
            if (glyph !== 0) glyph = (glyph + delta) & 0xffff;
          }
          if (glyph !== 0) points.add(c);
        }
      }
    } else if (format === 12) {
      for (let g = 0; g < cmap.readUInt32BE(table + 12); g++) {
        const group = table + 16 + 12 * g;
        for (let c = cmap.readUInt32BE(group); c <= cmap.readUInt32BE(group + 4); c++) {
          points.add(c);
        }
      }
    }
  }
  return points;
}

/**
 * True when the faces of the style sheet `sheet` (a module path such as
 * "@fontsource/jetbrains-mono/400.css") draw `char` themselves.
 */
export function fontDraws(sheet: string, char: string): boolean {
  const point = char.codePointAt(0)!;
  return facesOf(sheet).some(
    (face) =>
      face.ranges.some(([from, to]) => point >= from && point <= to) &&
      mappedCodePoints(face.file).has(point),
  );
}
