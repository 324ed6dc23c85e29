// The command palette against the scripted native side.
import type { Page } from "@playwright/test";
import { activityFixture } from "./fixtures/palette";
import { expect, scenario, site, test } from "./harness";

const palette = (page: Page) => page.getByRole("dialog", { name: "Go to site" });
const search = (page: Page) => palette(page).getByLabel("Search");
const rows = (page: Page) => palette(page).locator(".row");
const siteRows = (page: Page) => page.locator("table.sites tbody tr");

async function openPalette(page: Page) {
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await page.keyboard.press("Control+k");
  await expect(search(page)).toBeFocused();
}

test("Ctrl+K finds a site, Enter focuses it and Escape clears the focus", async ({
  page,
  open,
}) => {
  await open();
  await expect(siteRows(page)).toHaveCount(5);
  await openPalette(page);
  await expect(palette(page).locator(".section")).toHaveText("Recently worked on");
  await search(page).fill("blg");
  await expect(palette(page).locator(".section")).toHaveText("1 match");
  await expect(rows(page).first()).toHaveClass(/sel/);
  await expect(rows(page).first()).toContainText("blog.test");
  await search(page).press("Enter");
  await expect(palette(page)).toHaveCount(0);
  await expect(page.locator(".focus-chip")).toContainText("blog.test");
  await expect(siteRows(page)).toHaveCount(1);
  const picked = await page.evaluate(() => JSON.parse(localStorage["pelto.palette.picked"]));
  expect(Object.keys(picked)).toEqual(["blog"]);

  await page.keyboard.press("Escape");
  await expect(page.locator(".focus-chip")).toHaveCount(0);
  await expect(siteRows(page)).toHaveCount(5);

  // The pick is now the most recent site, shown as text.
  await openPalette(page);
  await expect(rows(page)).toHaveCount(1);
  await expect(rows(page).first().locator(".note")).toHaveText("opened just now");
  // Escape closes the palette without touching focus mode.
  await search(page).press("Escape");
  await expect(palette(page)).toHaveCount(0);
});

test("the recent list reads git and request activity, and Ctrl+Enter opens the site", async ({
  page,
  open,
}) => {
  const native = await open(
    scenario(),
    activityFixture({
      git: { "/home/dev/Code/docs": 3 * 3600_000 },
      requests: [
        ["grafana", 120_000],
        ["<b>x</b>", 0],
      ],
    }),
  );
  await openPalette(page);
  await expect(rows(page)).toHaveCount(2);
  await expect(rows(page).nth(0)).toContainText("grafana.test");
  await expect(rows(page).nth(0).locator(".sub")).toHaveText("🐳 docker");
  await expect(rows(page).nth(0).locator(".note")).toHaveText("request 2m ago");
  await expect(rows(page).nth(1).locator(".note")).toHaveText("git 3h ago");
  expect((await native.calls("site_activity"))[0].args).toEqual({
    paths: [
      "/home/dev/Code/shop",
      "/home/dev/Sites/blog",
      "/home/dev/Code/api",
      "/home/dev/Code/docs",
    ],
  });
  expect((await native.calls("request_log"))[0].args).toEqual({ site: null, limit: 500 });
  await search(page).press("ArrowDown");
  await search(page).press("Control+Enter");
  await expect(palette(page)).toHaveCount(0);
  await expect
    .poll(() => native.calls("open_url"))
    .toEqual([{ cmd: "open_url", args: { url: "http://docs.test" } }]);
});

test("> lists the seventeen commands in order, and they run", async ({ page, open }) => {
  const native = await open();
  await openPalette(page);
  await search(page).fill(">");
  await expect(palette(page).locator(".section")).toHaveText("Commands");
  await expect(rows(page).locator(".title")).toHaveText([
    "Go to Sites",
    "Go to Services",
    "Go to Mail",
    "Go to PHP",
    "Go to Node",
    "Go to Tunnels",
    "Go to Requests",
    "Go to Webhooks",
    "Go to Database",
    "Go to Tools",
    "Go to Logs",
    "Go to Doctor",
    "New site…",
    "Park folder…",
    "Settings",
    "Restart daemon",
    "Check for updates",
  ]);
  await search(page).fill("> set");
  await expect(rows(page).locator(".title")).toHaveText(["Settings"]);
  await search(page).fill("> upd");
  await expect(rows(page).locator(".title")).toHaveText(["Check for updates"]);

  await native.override("plugin:updater|check", { value: null });
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText("You're on the latest version.");
  await native.override("plugin:updater|check", { error: "manifest unreachable" });
  await openPalette(page);
  await search(page).fill(">upd");
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText("Update check failed: manifest unreachable");

  await openPalette(page);
  await search(page).fill(">go to logs");
  await search(page).press("Enter");
  await expect(page.locator("h1")).toHaveText("Logs");

  // A command that opens a dialog closes the palette first.
  await openPalette(page);
  await search(page).fill("> new");
  await search(page).press("Enter");
  await expect(palette(page)).toHaveCount(0);
  await expect(page.getByRole("dialog", { name: "Create a new site" })).toBeVisible();
});

test("a site's actions run their command and show its answer unchanged", async ({ page, open }) => {
  const native = await open();
  await openPalette(page);
  await search(page).fill("blog");
  await search(page).press("Tab");
  await expect(palette(page).locator(".section")).toHaveText("Actions for blog.test");
  await expect(palette(page).locator(".back")).toHaveText("blog.test ›");
  await expect(search(page)).toHaveAttribute("placeholder", "Do what…");
  await expect(rows(page).locator(".title")).toHaveText([
    "Focus in Sites",
    "Open in browser",
    "Show its requests",
    "Open its database",
    "Show its logs",
    "Start dev (Vite + queue)",
    "Share publicly",
    "Turn HTTPS on",
    "Use PHP 8.3",
    "Use PHP 8.2",
    "Check what it asks of PHP",
    "Copy URL",
    "Reveal folder",
  ]);
  await search(page).fill("php 8.2");
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText("blog now uses PHP 8.2");
  expect((await native.calls("isolate_site")).map((c) => c.args)).toEqual([
    { name: "blog", version: "8.2" },
  ]);

  // → at the end of the query enters actions; Backspace on an empty query goes back.
  await openPalette(page);
  await search(page).fill("shop");
  await search(page).press("ArrowRight");
  await expect(palette(page).locator(".section")).toHaveText("Actions for shop.test");
  await search(page).press("Backspace");
  await expect(search(page)).toHaveValue("shop");
  await search(page).press("Tab");
  await search(page).fill("share");
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText(
    "Sharing shop.test → https://shop.share.example (copied)",
  );
  expect((await native.calls("tunnel_start")).map((c) => c.args)).toEqual([
    { site: "shop", subdomain: null, basicAuth: null },
  ]);
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    "https://shop.share.example",
  );

  // A failing action shows the native text as it came.
  const text = 'cannot secure "shop.test": store locked';
  await native.override("secure_site", { error: text });
  await openPalette(page);
  await search(page).fill("shop");
  await search(page).press("Tab");
  await search(page).fill("https");
  await expect(rows(page).locator(".title")).toHaveText(["Turn HTTPS off"]);
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText(text);
  expect((await native.calls("secure_site")).map((c) => c.args)).toEqual([
    { name: "shop", enable: false },
  ]);

  // "Check what it asks of PHP" lists the fit problems that count.
  await openPalette(page);
  await search(page).fill("shop");
  await search(page).press("Tab");
  await search(page).fill("check");
  await expect(rows(page).locator(".sub")).toHaveText(["1 problem(s)"]);
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText("ext-intl is missing");

  // "Show its logs" goes to the Logs view.
  await openPalette(page);
  await search(page).fill("shop");
  await search(page).press("Tab");
  await search(page).fill("its logs");
  await search(page).press("Enter");
  await expect(page.locator("h1")).toHaveText("Logs");
});

test("a late action list for one site never shows under another", async ({ page, open }) => {
  const native = await open();
  // Away from the Sites tab nothing else polls the tunnels. Services answers
  // its own poll, so that no failure's toast hides the action's below.
  await native.override("service_list", { value: [] });
  await page.locator(".nav-item", { hasText: "Services" }).click();
  await native.override("tunnel_list", { hold: true });
  const before = (await native.calls("tunnel_list")).length;
  await openPalette(page);
  await search(page).fill("shop");
  await search(page).press("Tab");
  await expect(palette(page).locator(".none")).toHaveText("Loading…");
  await search(page).press("Escape");
  await search(page).fill("blog");
  await search(page).press("Tab");
  await expect(palette(page).locator(".section")).toHaveText("Actions for blog.test");
  await expect.poll(async () => (await native.calls("tunnel_list")).length).toBe(before + 2);

  // The list built for shop arrives first: it is dropped.
  await native.release("tunnel_list");
  await page.waitForTimeout(200);
  await expect(palette(page).locator(".none")).toHaveText("Loading…");
  await expect(palette(page).getByText("Turn HTTPS off")).toHaveCount(0);

  await native.release("tunnel_list");
  await expect(rows(page).first()).toHaveText(/Focus in Sites/);
  await search(page).fill("https");
  await expect(rows(page).locator(".title")).toHaveText(["Turn HTTPS on"]);
  await search(page).press("Enter");
  await expect(page.locator(".toast")).toHaveText("Secured blog.test");
  expect((await native.calls("secure_site")).map((c) => c.args)).toEqual([
    { name: "blog", enable: true },
  ]);
});

test("when a refresh shrinks the list, Enter picks a listed site", async ({ page, open }) => {
  await open(scenario({ sites: [site("alpha"), site("beta"), site("gamma")], fit: [] }));
  await openPalette(page);
  await search(page).fill("test");
  await expect(rows(page)).toHaveCount(3);
  await search(page).press("ArrowUp");
  await expect(rows(page).nth(2)).toHaveClass(/sel/);
  await page.evaluate(() => {
    const model = (window as any).__native.model;
    model.sites = model.sites.slice(0, 1);
  });
  await expect(rows(page)).toHaveCount(1, { timeout: 10_000 });
  await expect(rows(page).first()).toHaveClass(/sel/);
  await search(page).press("Enter");
  await expect(page.locator(".focus-chip")).toContainText("alpha.test");
});

test("host names and paths are shown as text", async ({ page, open }) => {
  const hostile = site("x", {
    hostname: "<img src=x onerror=alert(1)>.test",
    path: "/p/<b>bold</b>",
  });
  await open(scenario({ sites: [hostile], fit: [] }));
  await openPalette(page);
  await search(page).fill("img");
  await expect(rows(page).first().locator(".title")).toHaveText(
    "<img src=x onerror=alert(1)>.test",
  );
  await expect(rows(page).first().locator(".sub")).toHaveText("/p/<b>bold</b>");
  await expect(palette(page).locator("img, b")).toHaveCount(0);
});
