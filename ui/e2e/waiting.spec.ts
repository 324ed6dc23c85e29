// A view whose first load has not answered says it is loading, never the
// text of an empty list; the daemon buttons are busy while their call runs
// and keep the view; one hanging call of the shell's refresh holds only
// itself.
import type { Page } from "@playwright/test";
import { databaseFixture } from "./fixtures/database";
import { doctorFixture } from "./fixtures/doctor";
import { logsFixture } from "./fixtures/logs";
import { mailFixture } from "./fixtures/mail";
import { runtimesFixture } from "./fixtures/runtimes";
import { servicesFixture } from "./fixtures/services";
import { navTo, trafficFixture } from "./fixtures/traffic";
import { expect, scenario, test } from "./harness";

const LOADING = "Loading…";

/** Answers every held call of `cmd`, oldest first; later calls are answered at once. */
async function releaseAll(page: Page, cmd: string): Promise<void> {
  await page.evaluate((c) => {
    const native = (window as any).__native;
    for (;;) {
      try {
        native.release(c);
      } catch {
        return;
      }
    }
  }, cmd);
}

/** Every view's list empty, so that its empty text is what an answer shows. */
const EMPTY = [
  mailFixture({ mails: [] }),
  runtimesFixture({ php: [], node: [] }),
  trafficFixture({}),
  logsFixture({ sources: [], entries: {} }),
  doctorFixture({ diagnostics: [] }),
  servicesFixture({ services: [], snippet: "" }),
  databaseFixture({ connections: [], tables: {}, data: {} }),
];

// view label, the command of its first load, what it shows once that
// answers with nothing (Services has no such text), a text that must not
// show before
const VIEWS: [string, string, string | null, string | null][] = [
  ["Services", "service_list", null, null],
  ["Mail", "mail_list", "No captured emails", "0 messages"],
  ["PHP", "php_versions", "Nothing here yet.", null],
  ["Node", "node_list", "Nothing here yet.", null],
  ["Tunnels", "tunnel_list", "No active tunnels", null],
  ["Requests", "request_log", "No requests yet", null],
  ["Webhooks", "hook_list", "No webhooks captured yet", null],
  ["Logs", "log_sources", "No log files found.", "No entries."],
  ["Doctor", "doctor", "No diagnostics yet.", null],
  ["Database", "db_connections", "No databases found", null],
];

for (const [label, cmd, emptyText, alsoNot] of VIEWS) {
  test(`${label}: loading until its first load answers, then its empty text`, async ({
    page,
    open,
  }) => {
    const native = await open(scenario(), ...EMPTY);
    await expect(page.locator("table.sites")).toBeVisible();
    await native.override(cmd, { hold: true });
    await navTo(page, label);
    const content = page.locator("main.content");
    await expect(content).toContainText(LOADING);
    if (emptyText !== null) await expect(content).not.toContainText(emptyText);
    if (alsoNot !== null) await expect(content).not.toContainText(alsoNot);

    await releaseAll(page, cmd);
    if (emptyText !== null) await expect(content).toContainText(emptyText);
    await expect(content).not.toContainText(LOADING);
  });
}

test("Sites after a daemon restart: loading until the sites are read", async ({ page, open }) => {
  const native = await open(scenario());
  const toolbar = page.locator(".toolbar");
  const content = page.locator("main.content");
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
  await toolbar.getByRole("button", { name: "Stop" }).click();
  await expect(content).toContainText("The Pelto daemon is not running.");

  await native.override("list_sites", { hold: true });
  await toolbar.getByRole("button", { name: "Start" }).click();
  await expect(content.locator(".page-head")).toContainText("Sites");
  await expect(content).toContainText(LOADING);
  await expect(content).not.toContainText("No sites yet");
  await releaseAll(page, "list_sites");
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
});

test("Sites again: Share and Dev wait for their state instead of acting on none", async ({
  page,
  open,
}) => {
  const tunnel = {
    site: "shop.test",
    public_url: "https://shop.share.example",
    started_at_ms: 0,
    request_count: 0,
  };
  const native = await open(scenario({ tunnels: [tunnel], dev: ["shop"] }));
  const shop = page.locator('table.sites tr[data-site="shop"]');
  await expect(shop.locator(".share-url")).toHaveText("🌍 https://shop.share.example");

  await navTo(page, "Services");
  await native.override("tunnel_list", { hold: true });
  await navTo(page, "Sites");
  const share = shop.getByRole("button", { name: /Public: https:\/\/shop.share.example|Share/ });
  await expect(share).toHaveAttribute("aria-disabled", "true");
  const dev = shop.getByRole("button", { name: /Dev running|Run dev/ });
  await expect(dev).toHaveAttribute("aria-disabled", "true");
  await share.click({ force: true });
  await dev.click({ force: true });
  for (const cmd of ["tunnel_start", "tunnel_stop", "dev_start", "dev_stop"]) {
    expect(await native.calls(cmd)).toEqual([]);
  }

  await releaseAll(page, "tunnel_list");
  await expect(shop.locator(".share-url")).toHaveText("🌍 https://shop.share.example");
  await expect(share).not.toHaveAttribute("aria-disabled");
  await expect(dev).toHaveAttribute("aria-label", /^Dev running/);
  await expect(dev).not.toHaveAttribute("aria-disabled");
});

test("Stop while the stop call waits keeps the view, the button busy and focused", async ({
  page,
  open,
}) => {
  const native = await open(scenario());
  const stop = page.locator(".toolbar").getByRole("button", { name: "Stop" });
  const table = page.locator("table.sites");
  await expect(table.locator("tbody tr")).toHaveCount(5);
  await native.override("stop_daemon", { hold: true });
  await stop.focus();
  await page.keyboard.press("Enter");
  await expect(stop).toHaveAttribute("aria-disabled", "true");
  await expect(stop).toBeFocused();
  await expect(table.locator("tbody tr")).toHaveCount(5);
  await expect(page.locator("main.content")).not.toContainText(LOADING);
  await page.keyboard.press("Enter"); // pressed again: nothing more is sent
  await stop.click({ force: true });
  expect(await native.calls("stop_daemon")).toHaveLength(1);

  await native.release("stop_daemon");
  await expect(page.locator("main.content")).toContainText("The Pelto daemon is not running.");
  expect(await native.calls("stop_daemon")).toHaveLength(1);
});

test("Start and then Start daemon while the start waits send one start", async ({ page, open }) => {
  const native = await open(scenario({ running: false }));
  const start = page.locator(".toolbar").getByRole("button", { name: "Start" });
  const startDaemon = page.getByRole("button", { name: "Start daemon" });
  await expect(startDaemon).toBeVisible();
  await native.override("start_daemon", { hold: true });
  await start.dblclick();
  await expect(start).toHaveAttribute("aria-disabled", "true");
  await expect(startDaemon).toHaveAttribute("aria-disabled", "true");
  await startDaemon.click({ force: true });
  expect(await native.calls("start_daemon")).toHaveLength(1);

  await native.release("start_daemon");
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
  expect(await native.calls("start_daemon")).toHaveLength(1);
});

test("with node_list held, the site list is still read at every refresh", async ({
  page,
  open,
}) => {
  await page.clock.install();
  const native = await open(scenario());
  const table = page.locator("table.sites");
  await expect(table.locator("tbody tr")).toHaveCount(5);
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await native.override("node_list", { hold: true });
  await page.clock.runFor(4000); // a refresh sends the node_list that hangs
  const count = async (cmd: string) => (await native.calls(cmd)).length;
  const [nodes, lists, checks] = [
    await count("node_list"),
    await count("list_sites"),
    await count("daemon_running"),
  ];
  for (let i = 1; i <= 3; i++) {
    await page.clock.runFor(4000);
    expect(await count("list_sites")).toBe(lists + i);
    expect(await count("daemon_running")).toBe(checks + i);
  }
  expect(await count("node_list")).toBe(nodes);

  // what the list step reads still shows: its failure, over the rows it leaves
  const failed = "daemon unreachable: Connection reset by peer (os error 104)";
  await native.override("list_sites", { error: failed });
  await page.clock.runFor(4000);
  await expect(page.locator("main.content").getByRole("alert")).toHaveText(failed);
  await expect(table).toHaveClass(/stale/);
});
