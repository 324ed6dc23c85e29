#!/usr/bin/env node
// The Database view's result grid against the Sites table, in Chromium: the
// time from the native reply to the grid holding all 500 rows of a 20-column
// result, and to the end of the first frame drawn after it, alternated run
// by run with the time from the site list's reply to the Sites table holding
// 500 sites. Needs ui/dist (`cd ui && npm run build`) and ui/node_modules.
//
//   node bench/ui/database.mjs [--runs N] [--dist DIR]
import {
  dist,
  launchChromium,
  median,
  nativeReplies,
  option,
  serve,
  whenDone,
} from "./common.mjs";

const RUNS = Number(option("--runs", 9));

// The native side, answering at once from `replies`. `which` is "grid" or
// "sites": the moment the measured reply is handed to the page is kept in
// __replyAt, the moment its 500 rows are all in the document in __shownAt,
// and the end of the first frame drawn after that in __paintedAt.
function fakeNative({ which, replies }) {
  const ROWS = 500;
  const measured = which === "grid" ? "db_query" : "list_sites";
  window.webkit = {
    messageHandlers: {
      pelto: {
        postMessage: async (text) => {
          const { cmd } = JSON.parse(text);
          const envelope = JSON.stringify(
            cmd in replies
              ? { ok: true, value: replies[cmd] }
              : { ok: false, error: "no" },
          );
          if (cmd === measured) window.__replyAt ??= performance.now();
          return envelope;
        },
      },
    },
  };
  const selector =
    which === "grid" ? '.grid [role="row"][data-row]' : "table.sites tbody tr";
  new MutationObserver((_, observer) => {
    if (document.querySelectorAll(selector).length === ROWS) {
      window.__shownAt = performance.now();
      observer.disconnect();
      requestAnimationFrame(() =>
        setTimeout(() => {
          window.__paintedAt = performance.now();
          window.__benchDone();
        }),
      );
    }
  }).observe(document, { childList: true, subtree: true });
}

const ORIGIN = await serve(dist);

const browser = await launchChromium();

async function measure(which) {
  const context = await browser.newContext({
    viewport: { width: 1100, height: 720 },
  });
  const page = await context.newPage();
  const finished = await whenDone(page);
  await page.addInitScript(fakeNative, {
    which,
    replies: nativeReplies({ sites: which === "sites" ? 500 : 3, rows: 500 }),
  });
  await page.goto(ORIGIN + "/");
  if (which === "grid") {
    await page.locator(".nav-item", { hasText: "Database" }).click();
    await page.locator(".tables button", { hasText: "wide" }).click();
  }
  await finished();
  const ms = await page.evaluate(() => ({
    shown: window.__shownAt - window.__replyAt,
    painted: window.__paintedAt - window.__replyAt,
  }));
  await context.close();
  return ms;
}

const times = { grid: [], sites: [] };
await measure("grid"); // warm the browser once
await measure("sites");
for (let i = 0; i < RUNS; i++) {
  times.grid.push(await measure("grid"));
  times.sites.push(await measure("sites"));
}
await browser.close();

console.log(
  `Reply → rows in the document ("shown") and → first frame drawn after it ("drawn"), ${RUNS} runs each:`,
);
const report = (label, runs) => {
  const shown = median(runs.map((r) => r.shown));
  const painted = median(runs.map((r) => r.painted));
  const best = Math.min(...runs.map((r) => r.painted));
  console.log(
    `  ${label}: shown median ${shown.toFixed(1)} ms, drawn median ${painted.toFixed(1)} ms (best ${best.toFixed(1)} ms)`,
  );
  return painted;
};
const grid = report("result grid, 500 rows × 20 columns", times.grid);
const sites = report("Sites table, 500 sites            ", times.sites);
console.log(
  `  grid / Sites table, drawn: ${(grid / sites).toFixed(2)}x; goal < 100 ms drawn: ${grid < 100 ? "met" : "NOT met"}`,
);
