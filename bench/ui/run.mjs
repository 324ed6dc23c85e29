#!/usr/bin/env node
// The page's benchmark: the built bundle's size (raw and Brotli) and the
// time from navigation to the Sites table shown in Chromium, with 500 sites
// against a baseline of 5 sites measured side by side in the same browser.
// Needs ui/dist (`cd ui && npm run build`) and ui/node_modules.
// `--compare DIR` also times another build of the page (an earlier commit's
// dist, say) with 500 sites, alternated run by run with this one.
// `--webkit` loads the page in WebKitGTK instead, drawn as the application
// draws it (bench/ui/webkit_page.c, built here with cc; needs an X server:
// bench/ui/run starts one).
//
//   node bench/ui/run.mjs [--runs N] [--dist DIR] [--compare DIR] [--webkit]
import { execFileSync, execFile } from "node:child_process";
import { mkdtempSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { dist, launchChromium, option, root, serve } from "./common.mjs";

const compare = option("--compare");
const other = compare ? resolve(compare) : null;
const RUNS = Number(option("--runs", 9));

// Bundle sizes.
const assets = readdirSync(join(dist, "assets"));
const bundle = ["js", "css"].map((ext) => {
  const name = assets.find(
    (f) => f.startsWith("index-") && f.endsWith(`.${ext}`),
  );
  const path = join(dist, "assets", name);
  const brotli = execFileSync("brotli", ["-c", "-q", "11", path]).length;
  return { name, raw: statSync(path).size, brotli };
});

// The native side, answering at once from a fixed site list.
function fakeNative(count) {
  const sites = Array.from({ length: count }, (_, i) => ({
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
  const replies = {
    daemon_running: true,
    get_status: {
      version: "1.0.0",
      tld: "test",
      http_port: 80,
      https_port: 443,
      site_count: count,
      services: [],
    },
    list_sites: sites,
    php_list: [{ version: "8.3" }, { version: "8.2" }],
    node_list: [
      { major: "20", installed: true },
      { major: "22", installed: true },
    ],
    site_fit: [],
    tunnel_list: [],
    dev_list: [],
    "plugin:app|version": "1.0.0",
  };
  window.webkit = {
    messageHandlers: {
      pelto: {
        postMessage: async (text) => {
          const { cmd } = JSON.parse(text);
          if (cmd === "list_sites") window.__sitesAt ??= performance.now();
          return JSON.stringify(
            cmd in replies
              ? { ok: true, value: replies[cmd] }
              : { ok: false, error: "no" },
          );
        },
      },
    },
  };
  // Record the end of the first frame drawn once the table holds its first
  // row ("first rows on screen"), the moment it first holds every site, and
  // the end of the first frame drawn after that (style, layout and paint of
  // the rows: "full table on screen").
  const afterFrame = (name) =>
    requestAnimationFrame(() =>
      setTimeout(() => {
        window[name] = performance.now();
      }),
    );
  new MutationObserver((_, observer) => {
    const rows = document.querySelectorAll("table.sites tbody tr").length;
    if (rows > 0 && window.__firstRowsAt === undefined) {
      window.__firstRowsAt = performance.now();
      afterFrame("__firstPaintedAt");
    }
    if (rows === count) {
      window.__shownAt = performance.now();
      observer.disconnect();
      afterFrame("__paintedAt");
    }
  }).observe(document, { childList: true, subtree: true });
}

// Paths under /compare/ come from the build given with --compare.
const ORIGIN = await serve(dist, other);

const webkit = process.argv.includes("--webkit");
const work = mkdtempSync(join(tmpdir(), "pelto-bench-ui-"));
const webkitPage = join(work, "webkit_page");
if (webkit) {
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"], {
    encoding: "utf8",
  })
    .trim()
    .split(/\s+/);
  execFileSync("cc", ["-O1", join(root, "bench/ui/webkit_page.c"), "-o", webkitPage, ...flags]);
}

// One load in WebKitGTK: a fresh process with the stand-in as a user script.
function webkitLoad(count, prefix) {
  const script = join(work, `native-${count}.js`);
  writeFileSync(script, `(${fakeNative})(${count});`);
  return new Promise((ok, fail) =>
    execFile(webkitPage, [ORIGIN + prefix + "/", script], (error, stdout) =>
      error ? fail(error) : ok(JSON.parse(stdout)),
    ),
  );
}

const browser = webkit
  ? null
  : await launchChromium();

async function timeToTable(count, prefix = "") {
  if (webkit) return webkitLoad(count, prefix);
  const context = await browser.newContext({
    viewport: { width: 1100, height: 720 },
  });
  const page = await context.newPage();
  await page.addInitScript(fakeNative, count);
  await page.goto(ORIGIN + prefix + "/");
  await page.waitForFunction(() => window.__paintedAt !== undefined, null, {
    timeout: 20_000,
  });
  const ms = await page.evaluate(() => ({
    total: window.__shownAt,
    table: window.__shownAt - window.__sitesAt,
    painted: window.__paintedAt,
    first: window.__firstPaintedAt,
  }));
  await context.close();
  return ms;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const times = { 5: [], 500: [], other: [] };
await timeToTable(5); // warm the browser once
for (let i = 0; i < RUNS; i++) {
  // alternate so every variant sees the same machine conditions
  times[5].push(await timeToTable(5));
  times[500].push(await timeToTable(500));
  if (other) times.other.push(await timeToTable(500, "/compare"));
}
await browser?.close();

const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
console.log("Page bundle:");
for (const b of bundle)
  console.log(
    `  ${b.name}: ${b.raw} B (${kib(b.raw)}) raw, ${b.brotli} B (${kib(b.brotli)}) Brotli q11`,
  );
const line = (label, runs) => {
  const total = median(runs.map((r) => r.total));
  const table = median(runs.map((r) => r.table));
  const best = Math.min(...runs.map((r) => r.total));
  const bestTable = Math.min(...runs.map((r) => r.table));
  const painted = median(runs.map((r) => r.painted));
  const first = median(runs.map((r) => r.first));
  const spread = (key) =>
    `${Math.min(...runs.map((r) => r[key])).toFixed(0)}–${Math.max(...runs.map((r) => r[key])).toFixed(0)}`;
  console.log(
    `  ${label}: median ${total.toFixed(1)} ms (table ${table.toFixed(1)} ms), ` +
      `best ${best.toFixed(1)} ms (table ${bestTable.toFixed(1)} ms); ` +
      `first frame drawn after it: median ${painted.toFixed(1)} ms (${spread("painted")}); ` +
      `first rows on screen: median ${first.toFixed(1)} ms (${spread("first")})`,
  );
  return total;
};
console.log(
  `${webkit ? "WebKitGTK" : "Chromium"}: navigation to the Sites table shown, ${RUNS} runs each ("table": from the site list's request to the table):`,
);
const base = line("  5 sites (baseline)", times[5]);
const big = line("500 sites           ", times[500]);
console.log(
  `  500 sites / baseline: ${(big / base).toFixed(2)}x; goal < 200 ms: ${big < 200 ? "met" : "NOT met"}`,
);
if (other) {
  const was = line("500 sites, --compare", times.other);
  console.log(`  500 sites / --compare build: ${(big / was).toFixed(2)}x`);
}
