#!/usr/bin/env node
// The Requests view's cost while nothing changes: the view polls the request
// log every second, and each poll brings the same 200 entries. Measured in
// Chromium as the share of wall time the page's main thread is busy
// (Chrome's TaskDuration over a window of polls), side by side with an
// empty log (the baseline: the shell's own refreshes and the poll's round
// trip) and with a log that gains one entry on every poll. The DOM changes
// under the request table during the window are counted too: with nothing
// new there should be none.
// Needs ui/dist (`cd ui && npm run build`) and ui/node_modules.
//
//   node bench/ui/requests.mjs [--runs N] [--seconds S] [--dist DIR]
import {
  dist,
  launchChromium,
  median,
  option,
  serve,
} from "./common.mjs";

const RUNS = Number(option("--runs", 3));
const SECONDS = Number(option("--seconds", 10));

// The native side, answering at once. `mode`: "same" (the same `count`
// entries on every poll) or "growing" (one new entry in front on each poll).
function fakeNative({ count, mode }) {
  const sites = ["shop", "blog", "api", "docs"].map((name) => ({
    name,
    hostname: `${name}.test`,
    path: `/home/dev/Code/${name}`,
    driver: "laravel",
    php: "8.3",
    secure: name === "shop",
  }));
  const methods = ["GET", "POST", "PUT", "DELETE", "PATCH"];
  const entry = (id) => ({
    id,
    time: "",
    epoch_ms: 1_765_000_000_000 + id * 137,
    site: sites[id % sites.length].name,
    method: methods[id % methods.length],
    path: `/api/v1/orders/${id}?include=items,customer&page=${id % 9}`,
    status: [200, 201, 302, 404, 500, 0][id % 6],
    duration_ms: (id * 37) % 900,
    https: id % 2 === 0,
  });
  let newest = count;
  window.__polls = 0;
  const replies = {
    daemon_running: () => true,
    get_status: () => ({
      version: "1.0.0",
      tld: "test",
      http_port: 80,
      https_port: 443,
      site_count: sites.length,
      services: [],
    }),
    list_sites: () => sites,
    php_list: () => [{ version: "8.3" }],
    node_list: () => [],
    site_fit: () => [],
    tunnel_list: () => [],
    dev_list: () => [],
    sql_capture_status: () => ({ enabled: false, note: "SQL capture is off" }),
    request_log: () => {
      window.__polls++;
      if (mode === "growing") newest++;
      return Array.from({ length: count }, (_, i) => entry(newest - i));
    },
    "plugin:app|version": () => "1.0.0",
  };
  window.webkit = {
    messageHandlers: {
      pelto: {
        postMessage: async (text) => {
          const { cmd } = JSON.parse(text);
          return JSON.stringify(
            cmd in replies
              ? { ok: true, value: replies[cmd]() }
              : { ok: false, error: "no" },
          );
        },
      },
    },
  };
}

const ORIGIN = await serve(dist);

const browser = await launchChromium();

async function measure(variant) {
  const context = await browser.newContext({
    viewport: { width: 1100, height: 720 },
  });
  const page = await context.newPage();
  await page.addInitScript(fakeNative, variant);
  await page.goto(ORIGIN + "/");
  await page.getByRole("button", { name: "Requests" }).click();
  if (variant.count > 0) {
    await page.waitForFunction(
      (n) =>
        document.querySelectorAll("table.requests tbody tr.entry").length === n,
      variant.count,
      { timeout: 20_000 },
    );
  } else {
    await page.getByText("No requests yet").waitFor();
  }
  await page.waitForTimeout(2000); // the first polls and the shell's refresh settle
  await page.evaluate(() => {
    window.__mutations = 0;
    const target = document.querySelector(".content") ?? document.body;
    new MutationObserver((records) => {
      window.__mutations += records.length;
    }).observe(target, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "timeTicks" });
  const metrics = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
  };
  const polls0 = await page.evaluate(() => window.__polls);
  const before = await metrics();
  await page.waitForTimeout(SECONDS * 1000);
  const after = await metrics();
  const polls = (await page.evaluate(() => window.__polls)) - polls0;
  const mutations = await page.evaluate(() => window.__mutations);
  await context.close();
  const wall = after.Timestamp - before.Timestamp;
  const share = (name) => (100 * (after[name] - before[name])) / wall;
  return {
    busy: share("TaskDuration"),
    script: share("ScriptDuration"),
    layout: share("LayoutDuration") + share("RecalcStyleDuration"),
    polls,
    mutations,
  };
}

const VARIANTS = [
  { label: "empty log (baseline)", count: 0, mode: "same" },
  { label: "200 entries, unchanged", count: 200, mode: "same" },
  { label: "200 entries, one new per poll", count: 200, mode: "growing" },
];
const results = VARIANTS.map(() => []);
for (let run = 0; run < RUNS; run++) {
  // alternate so every variant sees the same machine conditions
  for (let i = 0; i < VARIANTS.length; i++)
    results[i].push(await measure(VARIANTS[i]));
}
await browser.close();

console.log(
  `Requests view, main thread busy while polling every second (${RUNS} runs of ${SECONDS} s, medians):`,
);
const busy = results.map((runs) => median(runs.map((r) => r.busy)));
VARIANTS.forEach((variant, i) => {
  const runs = results[i];
  const m = (key) => median(runs.map((r) => r[key]));
  console.log(
    `  ${variant.label.padEnd(30)} busy ${m("busy").toFixed(2)}% (script ${m("script").toFixed(2)}%, ` +
      `style and layout ${m("layout").toFixed(2)}%), ${m("polls")} polls, ` +
      `${m("mutations")} DOM changes`,
  );
});
console.log(
  `  200 unchanged / baseline: ${(busy[1] / busy[0]).toFixed(2)}x; ` +
    `goal < 5% busy: ${busy[1] < 5 ? "met" : "NOT met"}`,
);
