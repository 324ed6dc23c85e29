import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { ARTIFACTS, expect, scenario, test } from "./harness";

test("starts with the daemon down and starts it", async ({ page, open }) => {
  const native = await open(scenario({ running: false }));
  const content = page.locator("main.content");
  await expect(content).toContainText("The Pelto daemon is not running.");
  await expect(page.locator(".status-pill")).toHaveText("Stopped");
  await expect(page.locator(".toolbar .btn").first()).toHaveText("Start");
  await expect(page.locator(".meta")).toHaveCount(0);

  // every tab shows the same block while the daemon is down
  await page.getByRole("button", { name: "Services" }).click();
  await expect(content).toContainText("The Pelto daemon is not running.");

  await page.locator(".sidebar").getByRole("button", { name: "Sites" }).click();
  await native.override("start_daemon", { hold: true });
  await content.getByRole("button", { name: "Start daemon" }).click();
  await expect.poll(() => native.calls("start_daemon")).toHaveLength(1);
  await expect(content).toContainText("The Pelto daemon is not running.");
  await native.release("start_daemon");

  await expect(page.locator(".toast")).toHaveText("daemon started");
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await expect(page.locator(".status-pill")).toHaveClass(/up/);
  await expect(page.locator(".meta")).toHaveText(
    /TLD\s*\.test\s*HTTP\s*:80\s*HTTPS\s*:443\s*Sites\s*5/,
  );
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
  const started = await native.calls("start_daemon");
  expect(started).toEqual([{ cmd: "start_daemon", args: {} }]);
});

test("stopping shows the fixed text and the not-running block", async ({ page, open }) => {
  const native = await open();
  await expect(page.locator("table.sites")).toBeVisible();
  await native.override("stop_daemon", { hold: true });
  await page.locator(".toolbar").getByRole("button", { name: "Stop" }).click();
  await expect(page.locator("main.content")).toHaveText("Loading…");
  await native.release("stop_daemon");
  await expect(page.locator(".toast")).toHaveText("daemon stopped");
  await expect(page.locator("main.content")).toContainText("The Pelto daemon is not running.");
  expect((await native.calls("stop_daemon")).length).toBe(1);
});

test("a version mismatch shows the bar and restarting clears it", async ({ page, open }) => {
  const s = scenario({ appVersion: "1.12.4" });
  s.status.version = "1.12.3";
  const native = await open(s);
  const bar = page.locator(".update-bar");
  await expect(bar).toContainText("⟳ The daemon is running v1.12.3, this app is v1.12.4");
  await native.override("restart_daemon", { hold: true });
  await bar.getByRole("button", { name: "Restart daemon" }).click();
  await expect(bar.getByRole("button")).toHaveText("Restarting…");
  await expect(bar.getByRole("button")).toBeDisabled();
  await native.release(
    "restart_daemon",
    "daemon did not come back — is the background service installed? (sudo pelto install)",
  );
  await expect(page.locator(".toast")).toHaveText(
    "daemon did not come back — is the background service installed? (sudo pelto install)",
  );
  await expect(bar.getByRole("button")).toHaveText("Restart daemon");
});

test("the sidebar switches tabs and shows each heading", async ({ page, open }) => {
  await open();
  await expect(page.locator(".nav-item")).toHaveText([
    "◰Sites",
    "⚙Services",
    "✉Mail",
    "🐘PHP",
    "⬢Node",
    "🌍Tunnels",
    "⇄Requests",
    "🪝Webhooks",
    "🗄Database",
    "🛠Tools",
    "≡Logs",
    "✚Doctor",
    "ⓘAbout",
  ]);
  await page.getByRole("button", { name: "Webhooks" }).click();
  await expect(page.locator("main h1")).toHaveText("Webhooks");
  await expect(page.locator(".nav-item.active")).toHaveText("🪝Webhooks");
  await page.keyboard.press("Control+f"); // not on Sites: nothing happens
  await expect(page.locator("main h1")).toHaveText("Webhooks");
});

test("the theme follows the system and a stored choice survives a reload", async ({
  page,
  open,
}) => {
  await page.emulateMedia({ colorScheme: "light" });
  await open();
  const html = page.locator("html");
  await expect(html).toHaveAttribute("data-theme", "light");
  expect(await page.evaluate(() => localStorage.getItem("pelto-theme"))).toBe("auto");
  const bg = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  expect(await bg()).toBe("rgb(255, 255, 255)");

  // auto follows a live change of the system scheme
  await page.emulateMedia({ colorScheme: "dark" });
  await expect(html).not.toHaveAttribute("data-theme");
  expect(await bg()).toBe("rgb(22, 22, 30)");

  // a stored "light" choice wins over the dark system scheme, across a reload
  await page.evaluate(() => localStorage.setItem("pelto-theme", "light"));
  await page.reload();
  await expect(html).toHaveAttribute("data-theme", "light");
  await page.emulateMedia({ colorScheme: "light" });
  await page.emulateMedia({ colorScheme: "dark" });
  await expect(html).toHaveAttribute("data-theme", "light");
  // the splash keeps its own dark colours whatever the theme
  expect(await page.evaluate(() => localStorage.getItem("pelto-theme"))).toBe("light");
});

test("the page asks only for the built files and removes the splash", async ({
  page,
  open,
  served,
}) => {
  await open();
  await expect(page.locator("table.sites")).toBeVisible();
  await expect(page.locator("#splash")).toHaveCount(0, { timeout: 3000 });
  expect(served[0]).toBe("/index.html");
  for (const path of served) expect(path).toMatch(/^\/(index\.html|assets\/[\w.-]+)$/);
  // the monospace family is really loaded from the embedded files
  const loaded = await page.evaluate(async () => {
    await document.fonts.ready;
    return document.fonts.check('500 11px "JetBrains Mono"');
  });
  expect(loaded).toBe(true);
});

for (const theme of ["dark", "light"] as const) {
  test(`screenshot of the ${theme} shell with sites`, async ({ page, open }) => {
    await page.emulateMedia({ colorScheme: theme });
    const s = scenario({
      tunnels: [
        {
          site: "blog.test",
          public_url: "https://blog.share.example",
          started_at_ms: 0,
          request_count: 3,
        },
      ],
      dev: ["shop"],
    });
    s.status.version = "1.12.3";
    await open(s);
    await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
    await expect(page.locator(".share-url")).toBeVisible();
    await expect(page.locator("#splash")).toHaveCount(0, { timeout: 3000 });
    await page.evaluate(() => document.fonts.ready);
    mkdirSync(ARTIFACTS, { recursive: true });
    await page.screenshot({ path: join(ARTIFACTS, `shell-${theme}.png`) });
  });
}
