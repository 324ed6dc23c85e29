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
// `--view requests|webhooks|mail|database` times another view's long list
// instead of the Sites table: the page opens that view itself (and, in the
// Database view, a table of 500 rows × 20 columns), and the times run from
// the list's request; the baseline is the same view with 5 rows.
//
//   node bench/ui/run.mjs [--runs N] [--dist DIR] [--compare DIR] [--webkit]
//                         [--view NAME]
import { execFileSync, execFile } from "node:child_process";
import { mkdtempSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import {
  dist,
  frameEnds,
  launchChromium,
  median,
  nativeReplies,
  option,
  root,
  serve,
  whenDone,
} from "./common.mjs";

const compare = option("--compare");
const other = compare ? resolve(compare) : null;
const RUNS = Number(option("--runs", 9));

// The views measured: the sidebar entry that opens each, its long list's
// length (the Requests and Webhooks views ask for at most 200 entries), the
// command that brings the list and what the view draws for each row.
const VIEWS = {
  sites: { nav: null, rows: 500, list: "list_sites", row: "table.sites tbody tr" },
  requests: {
    nav: "Requests",
    rows: 200,
    list: "request_log",
    row: "table.requests tbody tr.entry",
  },
  webhooks: { nav: "Webhooks", rows: 200, list: "hook_list", row: "table.hooks tbody tr.entry" },
  mail: { nav: "Mail", rows: 500, list: "mail_list", row: ".list li" },
  database: {
    nav: "Database",
    rows: 500,
    list: "db_query",
    row: '.grid [role="row"][data-row]',
    table: "wide",
  },
};
const viewName = option("--view", "sites");
const view = { name: viewName, ...VIEWS[viewName] };
if (!VIEWS[viewName]) throw new Error(`--view: one of ${Object.keys(VIEWS).join(", ")}`);
const BIG = view.rows;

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

// What the native side answers: `count` rows of the measured view, 3 sites
// when that is not the Sites view. Built here and handed to the stand-in as
// data.
function repliesFor(count, view) {
  const methods = ["GET", "POST", "PUT", "DELETE", "PATCH"];
  const entries = Array.from({ length: count }, (_, i) => {
    const id = count - i;
    return {
      id,
      time: "",
      epoch_ms: 1_765_000_000_000 + id * 137,
      site: `site${id % 3}`,
      method: methods[id % methods.length],
      path: `/api/v1/orders/${id}?include=items,customer&page=${id % 9}`,
      status: [200, 201, 302, 404, 500, 0][id % 6],
      duration_ms: (id * 37) % 900,
      https: id % 2 === 0,
    };
  });
  const mails = entries.map((e) => ({
    id: e.id,
    from: `Shop <orders-${e.id}@shop.test>`,
    to: [`customer${e.id}@example.test`, "ops@shop.test"],
    subject: `Your order #${e.id} has shipped`,
    received_at: "Thu, 17 Dec 2026 10:15:02 +0000",
    received_ms: e.epoch_ms,
    size: 1000 + e.id * 13,
  }));
  return {
    ...nativeReplies({ sites: view.name === "sites" ? count : 3, rows: count }),
    request_log: entries,
    hook_list: entries,
    mail_list: mails,
  };
}

// The native side in the page, answering at once from `replies`.
function fakeNative({ count, view, replies }) {
  window.webkit = {
    messageHandlers: {
      pelto: {
        postMessage: async (text) => {
          const { cmd, args } = JSON.parse(text);
          // the moment the measured list is asked for (`__sitesAt` whatever the view)
          if (cmd === view.list) window.__sitesAt ??= performance.now();
          let value = replies[cmd];
          const limit = args?.limit ?? args?.count;
          if (Array.isArray(value) && typeof limit === "number") value = value.slice(0, limit);
          return JSON.stringify(
            cmd in replies ? { ok: true, value } : { ok: false, error: "no" },
          );
        },
      },
    },
  };
  // Another view is opened from the sidebar (and, in the Database view, its
  // table chosen) as soon as the page shows it.
  const clicks = [
    [".nav-item", view.nav],
    [".tables button", view.table],
  ].filter(([, text]) => text);
  const clicker = setInterval(() => {
    if (clicks.length === 0) return clearInterval(clicker);
    const [selector, text] = clicks[0];
    const target = [...document.querySelectorAll(selector)].find((e) =>
      e.textContent.includes(text),
    );
    if (!target) return;
    clicks.shift();
    target.click();
  }, 20);
  // Record the end of the first frame drawn once the list holds its first
  // row ("first rows on screen"), the moment it first holds every row, and
  // the end of the first frame drawn after that (style, layout and paint of
  // the rows: "full table on screen"); see `frameEnds`.
  const afterFrame = (name) => window.__afterFrame(name);
  new MutationObserver((_, observer) => {
    const rows = document.querySelectorAll(view.row).length;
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
  writeFileSync(
    script,
    `(${frameEnds})("__paintedAt");\n` +
      `(${fakeNative})(${JSON.stringify({ count, view, replies: repliesFor(count, view) })});`,
  );
  return new Promise((ok, fail) =>
    execFile(webkitPage, [ORIGIN + prefix + "/", script], (error, stdout) =>
      error ? fail(error) : ok(JSON.parse(stdout)),
    ),
  );
}

const browser = webkit
  ? null
  : await launchChromium();

// Another view's times run from its list's request, not from navigation.
function fromList(ms) {
  if (view.name === "sites") return ms;
  const at = ms.total - ms.table;
  return { total: ms.table, table: ms.table, painted: ms.painted - at, first: ms.first - at };
}

async function timeToTable(count, prefix = "") {
  if (webkit) return fromList(await webkitLoad(count, prefix));
  const context = await browser.newContext({
    viewport: { width: 1100, height: 720 },
  });
  const page = await context.newPage();
  const finished = await whenDone(page);
  await page.addInitScript(frameEnds, "__paintedAt");
  await page.addInitScript(fakeNative, { count, view, replies: repliesFor(count, view) });
  await page.goto(ORIGIN + prefix + "/");
  await finished();
  const ms = await page.evaluate(() => ({
    total: window.__shownAt,
    table: window.__shownAt - window.__sitesAt,
    painted: window.__paintedAt,
    first: window.__firstPaintedAt,
  }));
  await context.close();
  return fromList(ms);
}

const times = { 5: [], big: [], other: [] };
await timeToTable(5); // warm the browser once
for (let i = 0; i < RUNS; i++) {
  // alternate so every variant sees the same machine conditions
  times[5].push(await timeToTable(5));
  times.big.push(await timeToTable(BIG));
  if (other) times.other.push(await timeToTable(BIG, "/compare"));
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
const unit = { sites: "sites", requests: "requests", webhooks: "hooks", mail: "messages" }[view.name] ?? "rows";
const label = (text) => text.padEnd(24);
if (view.name === "sites") {
  console.log(
    `${webkit ? "WebKitGTK" : "Chromium"}: navigation to the Sites table shown, ${RUNS} runs each ("table": from the site list's request to the table):`,
  );
} else {
  console.log(
    `${webkit ? "WebKitGTK" : "Chromium"}: the ${view.nav} view, from its list's request (${view.list}) to its ${BIG} rows shown, ${RUNS} runs each:`,
  );
}
const base = line(label(`5 ${unit} (baseline)`), times[5]);
const big = line(label(`${BIG} ${unit}`), times.big);
if (view.name === "sites")
  console.log(
    `  ${BIG} sites / baseline: ${(big / base).toFixed(2)}x; goal < 200 ms: ${big < 200 ? "met" : "NOT met"}`,
  );
if (other) {
  const was = line(label(`${BIG} ${unit}, --compare`), times.other);
  const ratio = (key) =>
    (median(times.big.map((r) => r[key])) / median(times.other.map((r) => r[key]))).toFixed(2);
  console.log(
    `  ${BIG} ${unit} / --compare build: shown ${(big / was).toFixed(2)}x, ` +
      `first rows on screen ${ratio("first")}x, full table on screen ${ratio("painted")}x`,
  );
}
