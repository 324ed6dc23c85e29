// The Requests view against the scripted native side: its first calls and
// polling by the page clock, the detail panel and its causal chain, the
// panel's actions, late replies and HTML from the daemon shown as text.
import type { Page } from "@playwright/test";
import { expect, scenario, test, type Native } from "./harness";
import { navTo, trafficFixture, type TrafficArg } from "./fixtures/traffic";

const T0 = Date.UTC(2026, 11, 17, 9, 30, 0);

const entry = (id: number, extra: Record<string, unknown> = {}) => ({
  id,
  time: "",
  epoch_ms: T0 + id * 1000,
  site: "shop",
  method: "GET",
  path: `/orders/${id}`,
  status: 200,
  duration_ms: 20,
  https: true,
  ...extra,
});

const detail = (id: number, extra: Record<string, unknown> = {}) => ({
  id,
  method: "GET",
  host: "shop.test",
  path: `/orders/${id}`,
  https: true,
  status: 200,
  headers: [
    ["accept", "text/html"],
    ["x-trace", `trace-${id}`],
  ],
  body: "",
  body_truncated: false,
  ...extra,
});

const chain = (queries: string[]) => ({
  request: entry(0),
  window_start_ms: T0,
  window_end_ms: T0 + 20,
  emails: [{ id: 1, from: "shop@x.test", to: ["ann@x.test", "bob@x.test"], subject: "Receipt" }],
  queries: queries.map((sql, i) => ({ epoch_ms: T0 + i, engine: "mysql", sql })),
  metrics: { duration_ms: 20, query_count: queries.length, email_count: 1 },
});

const DATA: TrafficArg = {
  requests: [
    entry(3, { method: "POST", path: "/pay", status: 0, duration_ms: 640 }),
    entry(2, { site: "blog", path: "/wp-admin", status: 404 }),
    entry(1),
  ],
  details: {
    "1": detail(1),
    "2": detail(2, { path: "/wp-admin" }),
    "3": detail(3, { method: "POST", path: "/pay", status: 0, body: '{"amount":12}' }),
  },
  chains: { "1": chain(["select * from orders where id = 1"]) },
  bundles: {
    "1": {
      summary: "GET /orders/1 answered 200",
      is_error: false,
      request: detail(1),
      chain: chain([]),
      logs: [],
    },
  },
};

async function openRequests(page: Page, open: any, arg: TrafficArg = DATA): Promise<Native> {
  await page.clock.install({ time: T0 + 60_000 });
  const native = await open(scenario(), trafficFixture(arg));
  await navTo(page, "Requests");
  await expect(page.locator("table.requests tbody tr.entry")).toHaveCount(
    arg.requests?.length ?? 0,
  );
  return native;
}

const rows = (page: Page) => page.locator("table.requests tbody tr.entry");
const message = (page: Page) => page.locator(".traffic [role=status]");

test("reads the log and the capture state, then polls every second while live and shown", async ({
  page,
  open,
}) => {
  const native = await openRequests(page, open);
  const commands = (await native.calls())
    .map((c) => c.cmd)
    .filter((c) => c === "request_log" || c === "sql_capture_status");
  expect(commands.slice(0, 2)).toEqual(["request_log", "sql_capture_status"]);
  expect((await native.calls("request_log"))[0].args).toEqual({ site: null, limit: 200 });

  await page.clock.pauseAt(T0 + 70_000);
  const polls = async () => (await native.calls("request_log")).length;
  const before = await polls();
  await page.clock.runFor(3000);
  expect(await polls()).toBe(before + 3);

  await page.getByRole("button", { name: "⏸ Pause" }).click();
  await page.getByRole("combobox", { name: "Site" }).selectOption("blog");
  await page.clock.runFor(3000);
  expect(await polls()).toBe(before + 3);
  await expect(rows(page)).toHaveCount(3);

  await page.getByRole("button", { name: "▶ Live" }).click();
  expect(await polls()).toBe(before + 3);
  await page.clock.runFor(1000);
  expect(await polls()).toBe(before + 4);
  expect((await native.calls("request_log")).at(-1)!.args).toEqual({ site: "blog", limit: 200 });
  await expect(rows(page)).toHaveCount(1);

  await navTo(page, "Sites");
  await page.clock.runFor(3000);
  expect(await polls()).toBe(before + 4);
});

test("shows the rows, their marks and the statistics", async ({ page, open }) => {
  await openRequests(page, open);
  const first = rows(page).first();
  await expect(first.locator("td")).toHaveText([
    "#3",
    /^\d\d:\d\d:\d\d\.000$/,
    "POST",
    "ERR",
    "640",
    "shop",
    "/pay",
  ]);
  await expect(first.locator("td.status")).toHaveClass(/err/);
  await expect(first.locator("td.slow")).toHaveText("640");
  await expect(rows(page).nth(1).locator("td.status")).toHaveClass(/warn/);
  await expect(page.locator(".stats")).toHaveText(/3 shown\s*227ms avg\s*67% errors/);
});

test("opens a row: its chain is asked for only after its detail answered", async ({
  page,
  open,
}) => {
  const native = await openRequests(page, open);
  await native.override("request_detail", { hold: true });
  await rows(page).nth(2).click();
  await page.clock.runFor(500);
  expect(await native.calls("request_chain")).toEqual([]);
  await native.release("request_detail");
  const panel = page.locator("tr.panel-row");
  await expect(panel).toContainText("GET https://shop.test/orders/1");
  await expect(panel).toContainText("x-trace");
  await expect(panel).toContainText("Causal chain 20ms · 1 queries · 1 emails", {
    ignoreCase: true,
  });
  await expect(panel).toContainText("select * from orders where id = 1");
  await expect(panel).toContainText("✉ Receipt → ann@x.test, bob@x.test");
  expect(await native.calls("request_chain")).toEqual([{ cmd: "request_chain", args: { id: 1 } }]);

  // the panel survives polls, a button inside it does not close it, the row does
  await page.clock.runFor(2000);
  await panel.getByRole("button", { name: "↻ Replay" }).click();
  await expect(message(page)).toHaveText("Replayed → 201 in 35ms");
  await expect(panel).toBeVisible();
  await rows(page).nth(2).click();
  await expect(panel).toHaveCount(0);
});

test("copies as curl and the explain bundle", async ({ page, open }) => {
  const native = await openRequests(page, open);
  await rows(page).nth(2).click();
  const panel = page.locator("tr.panel-row");
  await panel.getByRole("button", { name: "curl" }).click();
  await expect(message(page)).toHaveText("Copied as curl");
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("curl text of request #1");
  expect((await native.calls("request_to_test"))[0].args).toEqual({ id: 1, format: "curl" });

  await panel.getByRole("button", { name: "✨ Explain" }).click();
  await expect(message(page)).toHaveText(
    "Copied debugging bundle — paste it into your AI assistant",
  );
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    [
      "# Explain request #1",
      "",
      "GET /orders/1 answered 200",
      "",
      "**Request:** GET https://shop.test/orders/1 → 200",
      "",
      "## Mail (1)",
      "- Receipt → ann@x.test, bob@x.test",
    ].join("\n"),
  );
});

test("drops a late detail for a row the user has left", async ({ page, open }) => {
  const native = await openRequests(page, open);
  await native.override("request_detail", { hold: true });
  await rows(page).nth(2).click(); // #1
  await rows(page).nth(1).click(); // #2
  await page.evaluate(
    (d) => (window as any).__native.handle("request_detail", () => d),
    detail(1, { path: "/late-reply-of-one" }),
  );
  await native.release("request_detail"); // the answer for #1 arrives after #2 was opened
  await page.clock.runFor(100);
  await expect(page.locator("tr.panel-row")).toHaveCount(0);
  await page.evaluate(
    (d) => (window as any).__native.handle("request_detail", () => d),
    detail(2, { path: "/wp-admin" }),
  );
  await native.release("request_detail");
  const panel = page.locator("tr.panel-row");
  await expect(panel).toContainText("GET https://shop.test/wp-admin");
  await expect(page.getByText("/late-reply-of-one")).toHaveCount(0);
  // the panel sits under the row it belongs to
  await expect(rows(page).nth(1).locator("+ tr")).toHaveClass(/panel-row/);
});

test("shows HTML from the daemon as text", async ({ page, open }) => {
  const html = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
  await openRequests(page, open, {
    requests: [entry(1, { path: html })],
    details: { "1": detail(1, { path: html, body: html, headers: [["x-html", html]] }) },
  });
  await expect(rows(page).first().locator("td.path")).toHaveText(html);
  await rows(page).first().click();
  const panel = page.locator("tr.panel-row");
  await expect(panel.locator("pre")).toHaveText(html);
  await expect(page.locator(".traffic b:has-text('bold'), .traffic img")).toHaveCount(0);
  expect(await page.evaluate(() => (window as any).__pwned)).toBeUndefined();
});

test("a long log is a table drawn in chunks; polls keep the focused row and its panel", async ({
  page,
  open,
}) => {
  const requests = Array.from({ length: 150 }, (_, i) => entry(150 - i));
  await openRequests(page, open, { requests, details: { "50": detail(50) } });
  const table = page.locator("table.requests");
  await expect(table).toHaveAttribute("role", "table");
  await expect(table.getByRole("columnheader")).toHaveText(
    ["#", "Time", "Method", "Status", "ms", "Site", "Path"].map((t) => new RegExp(`^${t}$`, "i")),
  );
  await expect(table.getByRole("row")).toHaveCount(151);
  await expect(table.getByRole("row").nth(101).getByRole("cell")).toHaveCount(7);
  await expect(rows(page).locator("td:first-child")).toHaveText(requests.map((r) => `#${r.id}`));

  await page.clock.pauseAt(T0 + 70_000);
  const row = rows(page).nth(100);
  await row.evaluate((tr) => (tr.dataset.drawn = "once"));
  await row.focus();
  await page.keyboard.press("Enter");
  const panel = page.locator("tr.panel-row");
  await expect(panel).toContainText("GET https://shop.test/orders/50");

  // one new entry per poll: no row is drawn again, the row far down keeps the focus
  await page.evaluate(
    (log) => (window as any).__native.handle("request_log", () => log),
    [entry(151), ...requests],
  );
  await page.clock.runFor(2000);
  await expect(rows(page)).toHaveCount(151);
  await expect(rows(page).first().locator("td").first()).toHaveText("#151");
  await expect(rows(page).nth(101)).toHaveAttribute("data-drawn", "once");
  await expect(rows(page).nth(101)).toBeFocused();
  await expect(rows(page).nth(101).locator("+ tr")).toHaveClass(/panel-row/);
  await expect(panel).toHaveAttribute("role", "row");
  await expect(panel.locator("> td")).toHaveAttribute("role", "cell");
  // a table inside the panel keeps its own layout
  await expect(panel.locator("table.headers tr").first()).toHaveCSS("display", "table-row");
});

test("a row's button says whether it is open; Tab reaches it and Enter opens and closes it", async ({
  page,
  open,
}) => {
  await openRequests(page, open);
  const row = page.locator("table.requests tr.entry").first();
  const opener = row.getByRole("button", { name: /^Request #/ });
  await expect(opener).toHaveAttribute("aria-expanded", "false");
  await opener.focus();
  await page.keyboard.press("Enter");
  await expect(opener).toHaveAttribute("aria-expanded", "true");
  await expect(page.locator("tr.panel-row")).toBeVisible();
  await expect(opener).toBeFocused();
  await page.keyboard.press("Enter");
  await expect(opener).toHaveAttribute("aria-expanded", "false");
  await expect(page.locator("tr.panel-row")).toHaveCount(0);
  // the next row's button is the next tab stop
  await page.keyboard.press("Tab");
  await expect(page.locator("table.requests tr.entry").nth(1).getByRole("button")).toBeFocused();
});
