// The page against the real command layer and a scripted daemon: what the
// daemon says reaches the page, and what the page asks reaches the daemon.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { daemonScenario, expect, failure, ok, test } from "./harness";

const row = (page: import("@playwright/test").Page, name: string) =>
  page.locator(`table.sites tr[data-site="${name}"]`);

test("the shell shows the running daemon and its sites", async ({ page, openWithDaemon }) => {
  const daemon = await openWithDaemon(daemonScenario());
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await expect(page.locator(".meta")).toHaveText(
    /TLD\s*\.test\s*HTTP\s*:80\s*HTTPS\s*:443\s*Sites\s*3/,
  );
  await expect(page.locator("table.sites tbody tr")).toHaveCount(3);
  const shop = row(page, "shop");
  await expect(shop.locator(".host a")).toHaveAttribute("href", "https://shop.test");
  await expect(shop.getByLabel("toggle https")).toHaveClass(/on/);
  await expect(shop.getByLabel("Node version")).toHaveValue("20");
  await expect(row(page, "blog").locator(".badge")).toHaveText("wordpress");
  await expect(row(page, "blog").getByLabel("PHP version")).toHaveValue("7.4");
  await expect(row(page, "api").locator("td").nth(2)).toHaveText("—");
  const asked = daemon.requests();
  for (const request of ['{"cmd":"status"}', '{"cmd":"list_sites"}', '{"cmd":"node_list"}'])
    expect(asked).toContain(request);
});

test("securing and isolating a site send the daemon's requests", async ({
  page,
  openWithDaemon,
}) => {
  const scenario = daemonScenario();
  scenario.commands.secure = ok({ message: "Secured blog.test" });
  scenario.commands.isolate = ok({ message: "blog now uses PHP 8.3" });
  const daemon = await openWithDaemon(scenario);
  const blog = row(page, "blog");

  await blog.getByLabel("toggle https").click();
  await expect(page.locator(".toast")).toHaveText("Secured blog.test");
  expect(daemon.requests()).toContain('{"cmd":"secure","name":"blog","enable":true}');

  await blog.getByLabel("PHP version").selectOption("8.3");
  await expect(page.locator(".toast")).toHaveText("blog now uses PHP 8.3");
  expect(daemon.requests()).toContain('{"cmd":"isolate","name":"blog","version":"8.3"}');
});

test("the daemon's error text reaches the toast unchanged", async ({ page, openWithDaemon }) => {
  const text = 'cannot secure "shop.test": certificate store is locked — try again';
  const scenario = daemonScenario();
  scenario.commands.secure = failure(text);
  const daemon = await openWithDaemon(scenario);
  await row(page, "shop").getByLabel("toggle https").click();
  await expect(page.locator(".toast")).toHaveText(text);
  expect(daemon.requests()).toContain('{"cmd":"secure","name":"shop","enable":false}');
  await expect(row(page, "shop").getByLabel("toggle https")).toHaveClass(/on/);
});

test("without a daemon socket the page shows the daemon stopped", async ({
  page,
  openWithDaemon,
}) => {
  const daemon = await openWithDaemon(null);
  await expect(page.locator("main.content")).toContainText("The Pelto daemon is not running.");
  // the command layer answered the liveness check, and nothing failed
  expect(daemon.answers("daemon_running")[0]).toBe('{"ok":true,"value":false}');
  await expect(page.locator(".toast")).toHaveCount(0);
  await expect(page.locator(".status-pill")).toHaveText("Stopped");
  await expect(page.locator(".toolbar .btn").first()).toHaveText("Start");
  await expect(page.locator(".meta")).toHaveCount(0);
});

test("a socket that cannot be reached for another reason is an error, and no start is offered", async ({
  page,
  openWithDaemon,
}) => {
  // the socket's folder is a file: connecting fails, but not because nothing listens
  const daemon = await openWithDaemon(null, (home) => writeFileSync(join(home, "run"), ""));
  const failed = page.locator("main.content").getByRole("alert");
  await expect(failed).toContainText("Not a directory");
  const answer = JSON.parse(daemon.answers("daemon_running")[0]) as { ok: boolean; error: string };
  expect(answer.ok).toBe(false);
  await expect(failed).toHaveText(answer.error);
  await expect(page.getByRole("button", { name: "Start daemon" })).toHaveCount(0);
  await expect(page.locator(".toolbar .btn").first()).toBeDisabled();
  expect(daemon.answers("start_daemon")).toEqual([]);
});
