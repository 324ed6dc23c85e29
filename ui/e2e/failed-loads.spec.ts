// A view whose own load fails shows the failure where its list would be,
// never the text of an empty list; a long error is cut; a failed check of
// whether the daemon runs offers no start.
import type { Page } from "@playwright/test";
import { activityFixture } from "./fixtures/palette";
import { toolsFixture } from "./fixtures/tools";
import { navTo, trafficFixture } from "./fixtures/traffic";
import { expect, scenario, test } from "./harness";
import { toast } from "./toast";

const FAILED = "daemon unreachable: Connection reset by peer (os error 104)";

// view label, the command its list comes from, the text it shows when empty
// (Services has none: its chips and note stay), whether it reads the list
// again while shown
const VIEWS: [string, string, string | null, boolean][] = [
  ["Services", "service_list", null, true],
  ["Mail", "mail_list", "No captured emails", true],
  ["PHP", "php_versions", "Nothing here yet.", false],
  ["Node", "node_list", "Nothing here yet.", false],
  ["Tunnels", "tunnel_list", "No active tunnels", true],
  ["Requests", "request_log", "No requests yet", true],
  ["Webhooks", "hook_list", "No webhooks captured yet", true],
  ["Database", "db_connections", "No databases found", false],
  ["Logs", "log_sources", "No log files found.", false],
  ["Doctor", "doctor", "No diagnostics yet.", true],
];

for (const [label, cmd, emptyText, polled] of VIEWS) {
  test(`${label}: a failed load shows its error, not the empty list`, async ({ page, open }) => {
    const native = await open(scenario());
    await expect(page.locator("table.sites")).toBeVisible();
    await native.override(cmd, { error: FAILED });
    await page.locator(".sidebar .nav-item", { hasText: label }).click();
    const content = page.locator("main.content");
    await expect(content.getByRole("alert").filter({ hasText: FAILED }).first()).toBeVisible();
    if (emptyText !== null) await expect(content).not.toContainText(emptyText);

    // the next answer that says the list is empty is shown as such
    if (!polled) return;
    await native.override("tunnel_requests", { value: [] });
    await native.override(cmd, { value: [] });
    await expect(content.getByRole("alert")).toHaveCount(0, { timeout: 10_000 });
    if (emptyText !== null) await expect(content).toContainText(emptyText);
  });
}

test("a megabyte of error text is cut in the toast", async ({ page, open }) => {
  const native = await open(scenario());
  await expect(page.locator("table.sites")).toBeVisible();
  const huge = "E".repeat(1024 * 1024);
  await native.override("stop_daemon", { error: huge });
  await page.locator(".toolbar").getByRole("button", { name: "Stop" }).click();
  const shown = (await toast(page).textContent()) ?? "";
  expect(shown.length).toBeLessThanOrEqual(301);
  expect(shown).toBe("E".repeat(300) + "…");
});

test("a failed check of the daemon shows its reason and offers no start", async ({
  page,
  open,
}) => {
  const reason = "connecting to the daemon: Too many open files (os error 24)";
  const native = await open(scenario({ running: false }));
  const content = page.locator("main.content");
  await expect(content).toContainText("The Pelto daemon is not running.");
  await native.override("daemon_running", { error: reason });
  await expect(content.getByRole("alert")).toHaveText(reason, { timeout: 10_000 });
  await expect(content.getByRole("button", { name: "Start daemon" })).toHaveCount(0);
  await expect(page.locator(".toolbar").getByRole("button", { name: "Start" })).toBeDisabled();
  expect(await native.calls("start_daemon")).toEqual([]);

  // an answer again: the plain not-running block and its offer are back
  await native.override("daemon_running", null);
  await expect(content.getByRole("button", { name: "Start daemon" })).toBeVisible({
    timeout: 10_000,
  });
});

test("Sites keeps the rows it has, marked not current, while reading them fails", async ({
  page,
  open,
}) => {
  const native = await open(scenario());
  const table = page.locator("table.sites");
  await expect(table.locator("tbody tr")).toHaveCount(5);
  await native.override("list_sites", { error: FAILED });
  const content = page.locator("main.content");
  await expect(content.getByRole("alert")).toHaveText(FAILED, { timeout: 10_000 });
  await expect(table).toHaveClass(/stale/);
  await expect(table.locator("tbody tr")).toHaveCount(5);
  await native.override("list_sites", null);
  await expect(content.getByRole("alert")).toHaveCount(0, { timeout: 10_000 });
  await expect(table).not.toHaveClass(/stale/);
});

// A read that a view needs besides its list: while it fails, the view says
// what it does not know where it would show it, instead of showing the state
// a missing answer would suggest; the next answer clears the line.
// Each row: the failing command, how its place is reached, the line shown
// there, a text that must not show meanwhile, how the read is made again.
type Reach = (page: Page) => Promise<void>;
const openPalette: Reach = async (page) => {
  await page.keyboard.press("Control+k");
  await expect(page.getByRole("dialog", { name: "Go to site" })).toBeVisible();
};
const reopenPalette: Reach = async (page) => {
  await page.keyboard.press("Escape");
  await openPalette(page);
};
const toRequests: Reach = (page) => navTo(page, "Requests");
const clickCapture: Reach = (page) =>
  page.locator("main.content").getByRole("button", { name: "SQL" }).click();
const waitForPoll: Reach = async () => {};
const toTools: Reach = (page) => navTo(page, "Tools");
const backToTools: Reach = async (page) => {
  await navTo(page, "Services");
  await toTools(page);
};

interface Secondary {
  label: string;
  cmd: string;
  reach: Reach;
  what: string;
  misleading: string | null;
  readAgain: Reach;
}
const SITES = "Sharing and dev state unknown";
const ACTIVITY = "Recent activity unknown";
const NOTHING_RECENT = "Nothing worked on yet";
const SECONDARY: Secondary[] = [
  {
    label: "Sites' tunnels",
    cmd: "tunnel_list",
    reach: waitForPoll,
    what: SITES,
    misleading: null,
    readAgain: waitForPoll,
  },
  {
    label: "Sites' dev list",
    cmd: "dev_list",
    reach: waitForPoll,
    what: SITES,
    misleading: null,
    readAgain: waitForPoll,
  },
  {
    label: "Requests' SQL capture",
    cmd: "sql_capture_status",
    reach: toRequests,
    what: "SQL capture state unknown",
    misleading: "◎ SQL",
    readAgain: clickCapture,
  },
  {
    label: "the palette's git activity",
    cmd: "site_activity",
    reach: openPalette,
    what: ACTIVITY,
    misleading: NOTHING_RECENT,
    readAgain: reopenPalette,
  },
  {
    label: "the palette's request log",
    cmd: "request_log",
    reach: openPalette,
    what: ACTIVITY,
    misleading: NOTHING_RECENT,
    readAgain: reopenPalette,
  },
  {
    label: "Tools' Xdebug status",
    cmd: "debug_status",
    reach: toTools,
    what: "Xdebug state unknown",
    misleading: null,
    readAgain: backToTools,
  },
];

for (const { label, cmd, reach, what, misleading, readAgain } of SECONDARY) {
  test(`${label}: a failed read is shown, not the state it would suggest`, async ({
    page,
    open,
  }) => {
    const native = await open(
      scenario(),
      trafficFixture({}),
      activityFixture({ git: {}, requests: [] }),
      toolsFixture({ xdebug: { enabled: false, port: 9003, builds: [] } }),
    );
    await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
    await native.override(cmd, { error: FAILED });
    await reach(page);
    const alert = page.getByRole("alert").filter({ hasText: what });
    await expect(alert).toHaveText(`${what}: ${FAILED}`, { timeout: 10_000 });
    if (misleading !== null) await expect(page.locator("body")).not.toContainText(misleading);
    if (cmd === "sql_capture_status") {
      // a toggle that does not know the state does not set it
      await clickCapture(page);
      await expect(alert).toBeVisible();
      expect(await native.calls("sql_capture_set")).toEqual([]);
    }
    if (label.startsWith("Sites")) {
      await expect(page.locator("table.sites button[title='Share publicly']").first()).toHaveClass(
        /stale/,
      );
    }

    await native.override(cmd, null);
    await readAgain(page);
    await expect(alert).toHaveCount(0, { timeout: 10_000 });
    if (misleading !== null) await expect(page.locator("body")).toContainText(misleading);
  });
}
