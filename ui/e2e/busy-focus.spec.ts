// A button that is busy while its call runs keeps the keyboard focus: it is
// marked disabled for assistive technology and ignores presses, but stays
// focused through its call and after it.
import type { Locator, Page } from "@playwright/test";
import { databaseFixture, SHOP_CONNECTION } from "./fixtures/database";
import { navTo, trafficFixture } from "./fixtures/traffic";
import { expect, scenario, test, type Native } from "./harness";

/** Presses `button` by keyboard with `cmd` held; checks it stays focused, busy, then free. */
async function pressThrough(page: Page, native: Native, button: Locator, cmd: string) {
  const before = (await native.calls(cmd)).length;
  await native.override(cmd, { hold: true });
  await button.focus();
  await page.keyboard.press("Enter");
  await expect(button).toHaveAttribute("aria-disabled", "true");
  await expect(button).toBeFocused();
  await page.keyboard.press("Enter"); // busy: the press is ignored
  expect(await native.calls(cmd)).toHaveLength(before + 1);
  await native.release(cmd);
  await expect(button).not.toHaveAttribute("aria-disabled");
  await expect(button).toBeFocused();
  expect(await page.evaluate(() => document.activeElement === document.body)).toBe(false);
}

const T0 = Date.UTC(2026, 11, 17, 9, 30, 0);
const request = {
  id: 1,
  time: "",
  epoch_ms: T0,
  site: "shop",
  method: "GET",
  path: "/orders/1",
  status: 200,
  duration_ms: 20,
  https: true,
};
const detail = {
  id: 1,
  method: "GET",
  host: "shop.test",
  path: "/orders/1",
  https: true,
  status: 200,
  headers: [["accept", "text/html"]],
  body: "",
  body_truncated: false,
};

test("Requests' Replay keeps the focus through its call", async ({ page, open }) => {
  const native = await open(
    scenario(),
    trafficFixture({ requests: [request], details: { "1": detail } }),
  );
  await navTo(page, "Requests");
  await page.locator("table.requests tbody tr.entry").first().click();
  const replay = page.getByRole("button", { name: "↻ Replay" });
  await expect(replay).toBeVisible();
  // the log is read again after the replay: no poll in between is needed
  await pressThrough(page, native, replay, "replay_request");
});

test("Sites' Share keeps the focus through its call", async ({ page, open }) => {
  const native = await open(scenario());
  const share = page
    .locator('table.sites tr[data-site="docs"]')
    .getByRole("button", { name: "Share publicly" });
  await expect(share).not.toHaveAttribute("aria-disabled");
  await native.override("tunnel_start", { hold: true });
  await share.focus();
  await page.keyboard.press("Enter");
  const busy = page.locator('table.sites tr[data-site="docs"] button[aria-disabled="true"]');
  await expect(busy).toHaveCount(1);
  await expect(busy).toBeFocused();
  await native.release("tunnel_start");
  await expect(page.locator(".toast")).toContainText("Sharing docs.test");
  const stop = page
    .locator('table.sites tr[data-site="docs"]')
    .getByRole("button", { name: /click to stop/ });
  await expect(stop).toBeFocused();
  await expect(stop).not.toHaveAttribute("aria-disabled");
  expect(await native.calls("tunnel_start")).toHaveLength(1);
});

test("Tunnels' Share keeps the focus through its call", async ({ page, open }) => {
  const native = await open(scenario(), trafficFixture({}));
  await navTo(page, "Tunnels");
  const share = page.getByRole("button", { name: "Share" });
  await expect(share).toBeVisible();
  await native.override("tunnel_start", { hold: true });
  await share.focus();
  await page.keyboard.press("Enter");
  const connecting = page.getByRole("button", { name: "Connecting…" });
  await expect(connecting).toHaveAttribute("aria-disabled", "true");
  await expect(connecting).toBeFocused();
  await page.keyboard.press("Enter"); // busy: the press is ignored
  expect(await native.calls("tunnel_start")).toHaveLength(1);
  await native.release("tunnel_start");
  await expect(share).not.toHaveAttribute("aria-disabled");
  await expect(share).toBeFocused();
});

test("Database's Run and connection buttons keep the focus through their calls", async ({
  page,
  open,
}) => {
  const native = await open(
    scenario(),
    databaseFixture({
      connections: [
        SHOP_CONNECTION,
        {
          key: "notes",
          label: "notes",
          engine: "sqlite",
          database: "notes",
          environment: "Local",
          is_prod: false,
        },
      ],
      tables: { shop: ["users"], notes: ["notes"] },
      data: {},
      queries: {
        "select 1": {
          columns: ["1"],
          rows: [["1"]],
          rows_affected: null,
          elapsed_ms: 1,
          is_select: true,
          truncated: false,
        },
      },
    }),
  );
  await navTo(page, "Database");
  await expect(page.locator(".tables-head")).toHaveText("Tables (1)");
  await pressThrough(page, native, page.locator(".connections button").nth(1), "db_tables");
  await expect(page.locator(".tables button")).toHaveText(["notes"]);

  await page.locator(".sql-editor textarea").fill("select 1");
  const run = page.locator(".buttons button").first();
  await expect(run).toHaveText(/Run/);
  await pressThrough(page, native, run, "db_query");
  await expect(page.locator(".grid")).toContainText("1");
});
