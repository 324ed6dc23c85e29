// Every failure text has a place on screen: a long one is cut where a failed
// load shows it, a token without blanks wraps inside the window, an empty
// one says that no reason was given; rows a failed reading leaves not
// current are dimmed in a plain table too.
import { logsFixture } from "./fixtures/logs";
import { mailFixture } from "./fixtures/mail";
import { navTo } from "./fixtures/traffic";
import { expect, scenario, test } from "./harness";
import { toast } from "./toast";

const NO_REASON = "the daemon gave no reason for this failure";

test("a failed load's megabyte of error text is cut in its failure place", async ({
  page,
  open,
}) => {
  const native = await open(scenario(), mailFixture({ mails: [] }));
  await expect(page.locator("table.sites")).toBeVisible();
  await native.override("mail_list", { error: "E".repeat(1024 * 1024) });
  await navTo(page, "Mail");
  const alert = page.locator("main.content").getByRole("alert");
  await expect(alert).toHaveText("E".repeat(300) + "…");
});

test("a plain table keeps its rows dimmed under a failed reading", async ({ page, open }) => {
  const path = "/var/log/app.log";
  const entries = [
    { level: "ERROR", datetime: "2026-12-17 10:15:02", message: "boom", context: "" },
    { level: "INFO", datetime: "2026-12-17 10:15:01", message: "fine", context: "" },
  ];
  const native = await open(
    scenario(),
    logsFixture({
      sources: [{ name: "app", path, kind: "laravel" }],
      entries: { [path]: entries },
    }),
  );
  await navTo(page, "Logs");
  const table = page.locator(".entries table");
  await expect(table.locator("tbody tr")).toHaveCount(2);
  await expect(table).not.toHaveClass(/stale/);
  const failed = "daemon unreachable: Connection reset by peer (os error 104)";
  await native.override("log_entries", { error: failed });
  await page.getByRole("button", { name: "Refresh" }).click();
  await expect(page.locator(".entries").getByRole("alert")).toHaveText(failed);
  await expect(table).toHaveClass(/stale/);
  await expect(table.locator("tbody tr")).toHaveCount(2);
  expect(await table.evaluate((t) => getComputedStyle(t).opacity)).toBe("0.55");
});

test("a 300-character token without blanks wraps inside the window", async ({ page, open }) => {
  const native = await open(scenario());
  await expect(page.locator("table.sites")).toBeVisible();
  const token = "T0k".repeat(100);
  await native.override("stop_daemon", { error: token });
  await page.locator(".toolbar").getByRole("button", { name: "Stop" }).click();
  await expect(toast(page)).toHaveText(token);
  const box = (await toast(page).boundingBox())!;
  const width = page.viewportSize()!.width;
  expect(box.x).toBeGreaterThanOrEqual(0);
  expect(box.x + box.width).toBeLessThanOrEqual(width);
  // wrapped onto lines of its own, not cut
  expect(box.height).toBeGreaterThan(60);

  // a short text keeps its one line
  await native.override("stop_daemon", { error: "no" });
  await expect(toast(page)).toHaveCount(0, { timeout: 5000 });
  await page.locator(".toolbar").getByRole("button", { name: "Stop" }).click();
  await expect(toast(page)).toHaveText("no");
  expect((await toast(page).boundingBox())!.height).toBeLessThan(40);
});

test("an empty error text says the daemon gave no reason, in the toast and where the list would be", async ({
  page,
  open,
}) => {
  const native = await open(scenario(), mailFixture({ mails: [] }));
  await expect(page.locator("table.sites")).toBeVisible();
  await native.override("mail_list", { error: "" });
  await navTo(page, "Mail");
  await expect(toast(page)).toHaveText(NO_REASON);
  await expect(page.locator("main.content").getByRole("alert")).toHaveText(NO_REASON);
});
