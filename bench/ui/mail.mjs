#!/usr/bin/env node
// The Mail view with a message of a megabyte, in Chromium: the time from the
// list's request (`mail_list`) to the end of the first frame that shows the
// list, and from the message's request (`mail_get`) to the end of the first
// frame that shows it in the reader. Three messages, alternated run by run:
// an ordinary one (the baseline), one whose subject and text part are each
// 1 MiB without a break (a base64 blob), and the same amount broken by a
// blank every 76 characters. Needs ui/dist (`cd ui && npm run build`) and
// ui/node_modules. `--compare DIR` also times another build of the page (an
// earlier commit's dist, copied aside) with the unbroken message; a run that
// takes longer than `--limit` seconds (120 by default) is counted as that.
//
//   node bench/ui/mail.mjs [--runs N] [--dist DIR] [--compare DIR] [--limit S]
import { resolve } from "node:path";
import {
  dist,
  frameEnds,
  launchChromium,
  median,
  nativeReplies,
  option,
  serve,
  whenDone,
} from "./common.mjs";

const RUNS = Number(option("--runs", 5));
const LIMIT = Number(option("--limit", 120)) * 1000;
const compare = option("--compare");
const other = compare ? resolve(compare) : null;

const MIB = 1024 * 1024;
// Base64 of bytes that are not all the same, without a line break.
const blob = Buffer.from(Array.from({ length: (MIB * 3) / 4 }, (_, i) => (i * 131) % 251))
  .toString("base64")
  .slice(0, MIB);
const spaced = blob.replace(/(.{75})./g, "$1 ");

function message(subject, text) {
  return {
    id: 1,
    from: "Shop <orders@shop.test>",
    to: ["customer@example.test"],
    subject,
    received_at: "Thu, 17 Dec 2026 10:15:02 +0000",
    text,
    html: null,
    raw: `Subject: ${subject}\r\n\r\n${text}`,
  };
}

const MESSAGES = {
  ordinary: message("Your order #1 has shipped", "Hello,\n\nyour order is on its way.\n"),
  unbroken: message(blob, blob),
  spaced: message(spaced, spaced),
};

function replies(name) {
  const mail = MESSAGES[name];
  const { text, html, raw, received_at, ...summary } = mail;
  return {
    ...nativeReplies({ sites: 3, rows: 0 }),
    mail_list: [{ ...summary, size: raw.length }],
    mail_get: mail,
  };
}

// The native side in the page, answering at once from `replies`; it opens
// the Mail view, then the message once the list shows it, and records the
// moments the list and the message were asked for and the ends of the first
// frames that show them (see `frameEnds`).
function fakeNative(replies) {
  window.webkit = {
    messageHandlers: {
      pelto: {
        postMessage: async (text) => {
          const { cmd } = JSON.parse(text);
          if (cmd === "mail_list") window.__listAt ??= performance.now();
          if (cmd === "mail_get") window.__getAt ??= performance.now();
          return JSON.stringify(
            cmd in replies ? { ok: true, value: replies[cmd] } : { ok: false, error: "no" },
          );
        },
      },
    },
  };
  let clicked = false;
  new MutationObserver((_, observer) => {
    if (!clicked) {
      const nav = [...document.querySelectorAll(".nav-item")].find((e) =>
        e.textContent.includes("Mail"),
      );
      if (nav && !nav.classList.contains("active") && window.__listAt === undefined) nav.click();
      const item = document.querySelector(".list li button");
      if (item) {
        clicked = true;
        window.__afterFrame("__listDrawnAt");
        // the click comes in a task of its own, after the list's frame
        requestAnimationFrame(() => setTimeout(() => item.click()));
      }
    } else if (document.querySelector(".reader .body pre")) {
      observer.disconnect();
      window.__afterFrame("__readerDrawnAt");
    }
  }).observe(document, { childList: true, subtree: true });
}

const ORIGIN = await serve(dist, other);
const browser = await launchChromium();

async function measure(name, prefix = "") {
  const context = await browser.newContext({ viewport: { width: 1100, height: 720 } });
  const page = await context.newPage();
  const finished = await whenDone(page, LIMIT);
  await page.addInitScript(frameEnds, "__readerDrawnAt");
  await page.addInitScript(fakeNative, replies(name));
  await page.goto(ORIGIN + prefix + "/");
  try {
    await finished();
  } catch {
    await context.close();
    return { list: LIMIT, open: LIMIT, over: true };
  }
  const ms = await page.evaluate(() => ({
    list: window.__listDrawnAt - window.__listAt,
    open: window.__readerDrawnAt - window.__getAt,
  }));
  await context.close();
  return ms;
}

const variants = ["ordinary", "unbroken", "spaced"];
const times = Object.fromEntries([...variants, "compare"].map((v) => [v, []]));
await measure("ordinary"); // warm the browser once
for (let i = 0; i < RUNS; i++) {
  // alternate so every variant sees the same machine conditions
  for (const name of variants) times[name].push(await measure(name));
  if (other) times.compare.push(await measure("unbroken", "/compare"));
}
await browser.close();

console.log(
  `Chromium: the Mail view, list request → list drawn and message request → message drawn, ${RUNS} runs each:`,
);
const report = (label, runs) => {
  const line = (key) => {
    const xs = runs.map((r) => r[key]);
    return `median ${median(xs).toFixed(1)} ms (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
  };
  const over = runs.filter((r) => r.over).length;
  console.log(
    `  ${label.padEnd(34)} list ${line("list")}; message ${line("open")}` +
      (over ? `; ${over} run(s) over ${LIMIT / 1000} s` : ""),
  );
};
report("ordinary message (baseline)", times.ordinary);
report("1 MiB unbroken subject and text", times.unbroken);
report("1 MiB with a blank every 76", times.spaced);
if (other) report("1 MiB unbroken, --compare build", times.compare);
const open = median(times.unbroken.map((r) => r.open));
console.log(
  `  goal: the unbroken message drawn within 2 s of its request: ${open < 2000 ? "met" : "NOT met"}`,
);
