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

/**
 * Arranges for the page to say when it is done, before the page is opened:
 * gives a function whose promise resolves once the page calls
 * `window.__benchDone()`. Waiting by polling from here instead
 * (`waitForFunction`) would compile and run the browser driver's own script
 * in the page during the very frames being timed: 12 to 50 ms of them.
 */
export async function whenDone(page, ms = 20_000) {
  let done;
  const signal = new Promise((resolve, reject) => {
    done = resolve;
    setTimeout(() => reject(new Error(`the page did not finish in ${ms} ms`)), ms).unref();
  });
  await page.exposeFunction("__benchDone", () => done());
  return () => signal;
}

/** The middle value of `xs` (the upper one of the two middle values of an even count). */
export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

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

/**
 * What the native side answers for the page's start and its Database view,
 * as plain data for a stand-in in the page: `sites` site records, and the
 * one table `wide` of 20 columns whose query gives `rows` rows.
 */
export function nativeReplies({ sites, rows }) {
  const records = Array.from({ length: sites }, (_, i) => ({
    name: `site${i}`,
    hostname: `site${i}.test`,
    path: `/home/dev/Code/site${i}`,
    driver: ["laravel", "wordpress", "php", "static", "proxy"][i % 5],
    php: ["8.3", "8.2", "7.4"][i % 3],
    node: i % 2 ? "20" : undefined,
    secure: i % 3 === 0,
    docker: i % 7 === 0,
    docker_id: i % 7 === 0 ? `c${i}` : undefined,
    docker_running: i % 14 === 0,
  }));
  const columns = Array.from({ length: 20 }, (_, c) => (c === 0 ? "id" : `column_${c}`));
  const cell = (r, c) => {
    if (c === 0) return String(r + 1);
    if ((r + c) % 11 === 0) return null;
    if (c % 5 === 0)
      return `a longer text value in row ${r} that runs past the cell's width `.repeat(3);
    if (c % 3 === 0) return `${(r * c) / 7}`;
    return `value ${r}.${c}`;
  };
  return {
    daemon_running: true,
    get_status: {
      version: "1.0.0",
      tld: "test",
      http_port: 80,
      https_port: 443,
      site_count: sites,
      services: [],
    },
    list_sites: records,
    php_list: [{ version: "8.3" }, { version: "8.2" }],
    node_list: [
      { major: "20", installed: true },
      { major: "22", installed: true },
    ],
    site_fit: [],
    tunnel_list: [],
    dev_list: [],
    "plugin:app|version": "1.0.0",
    sql_capture_status: { enabled: false, note: "SQL capture is off" },
    db_connections: [
      {
        key: "shop",
        label: "shop",
        engine: "mysql",
        database: "shop",
        environment: "Local",
        is_prod: false,
      },
    ],
    db_tables: ["wide"],
    db_columns: columns.map((name, c) => ({
      name,
      data_type: "text",
      nullable: c > 0,
      key: c === 0 ? "PRI" : "",
    })),
    db_query: {
      columns,
      rows: Array.from({ length: rows }, (_, r) => columns.map((_, c) => cell(r, c))),
      rows_affected: null,
      elapsed_ms: 4,
      is_select: true,
      truncated: rows >= 500,
    },
  };
}

/**
 * Runs in the page, before its stand-in for the native side: defines
 * `window.__afterFrame(name)`, which sets `window[name]` to the end of the
 * next frame drawn, and calls `window.__benchDone()` once `window[last]` is
 * set. A frame's end is a timer set in the frame's first callback: a
 * callback of our own asked for every frame, so that the timer runs before
 * any the page sets in that frame (a next chunk of rows, say).
 */
export function frameEnds(last) {
  const marks = [];
  const tick = () => {
    if (marks.length > 0) {
      const names = marks.splice(0);
      setTimeout(() => {
        for (const name of names) window[name] = performance.now();
        if (window[last] !== undefined) window.__benchDone?.();
      });
    }
    if (window[last] === undefined) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  window.__afterFrame = (name) => marks.push(name);
}
