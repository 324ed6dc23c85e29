// What the page benchmarks share: their options, a static server of built
// pages on the loopback address (so that request interception costs nothing
// in the figures) and the browser.
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const require = createRequire(join(root, "ui/package.json"));
export const { chromium } = require("playwright-core");

/** The value after `name` on the command line, or `fallback`. */
export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}

/** The built page to measure: `--dist DIR`, else ui/dist. */
export const dist = resolve(option("--dist", join(root, "ui/dist")));

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

/**
 * Serves `folder` at the root and, when given, `compare` under /compare/.
 * Resolves with the origin.
 */
export async function serve(folder, compare = null) {
  const server = createServer((req, res) => {
    let path = new URL(req.url, "http://x").pathname;
    let base = folder;
    if (compare && path.startsWith("/compare/")) {
      base = compare;
      path = path.slice("/compare".length);
    }
    const file = join(base, path === "/" ? "index.html" : path);
    if (!file.startsWith(base)) return res.writeHead(404).end();
    let body;
    try {
      body = readFileSync(file);
    } catch {
      return res.writeHead(404).end();
    }
    res
      .writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" })
      .end(body);
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  server.unref();
  return `http://127.0.0.1:${server.address().port}`;
}

/** Debian's Chromium, headless, with nothing of its own running beside the page. */
export function launchChromium() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}
