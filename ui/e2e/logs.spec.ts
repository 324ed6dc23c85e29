// The Logs view against the scripted native side.
import { existsSync } from "node:fs";
import type { Page } from "@playwright/test";
import { logsFixture, type LogsArg } from "./fixtures/logs";
import { expect, scenario, test } from "./harness";

const BLOG = "/home/dev/Sites/blog/storage/logs/laravel.log";

const LOGS: LogsArg = {
  sources: [
    { name: "nginx", path: "/var/log/pelto/nginx.log", kind: "service" },
    {
      name: "blog-old",
      path: "/home/dev/Sites/blog-old/storage/logs/laravel.log",
      kind: "laravel",
    },
    { name: "blog", path: BLOG, kind: "laravel" },
  ],
  entries: {
    "/var/log/pelto/nginx.log": [{ level: "notice", datetime: "", message: "nginx reloaded" }],
    [BLOG]: [
      {
        level: "ERROR",
        datetime: "2026-12-17 10:00:01",
        message: "SQLSTATE: disk full",
        context: "#0 trace\n#1 more",
      },
      { level: "INFO", datetime: "", message: "Queue worker started" },
      { level: "warning", datetime: "2026-12-17 10:00:03", message: "Slow query on users" },
    ],
  },
};

async function expectSearch(page: Page) {
  const messages = page.locator("tbody .message");
  await expect(messages).toHaveText([
    "SQLSTATE: disk full",
    "Queue worker started",
    "Slow query on users",
  ]);
  await expect(page.locator("tbody .date").nth(1)).toHaveText("—");
  const search = page.getByPlaceholder("Search log…");
  await search.fill("QUERY");
  await expect(messages).toHaveText(["Slow query on users"]);
  await search.fill("fullerror"); // across the end of a message and its level
  await expect(messages).toHaveText(["SQLSTATE: disk full"]);
  await messages.first().click();
  const context = page.locator(".detail pre");
  await expect(context).toBeVisible();
  expect(await context.innerText()).toBe("#0 trace\n#1 more");
  await search.fill("nothing like this");
  await expect(page.locator("tbody")).toHaveText("No entries.");
  await search.fill("   ");
  await expect(messages).toHaveCount(3);
}

test("a clicked source shows its entries and the search narrows them", async ({ page, open }) => {
  const native = await open(scenario(), logsFixture(LOGS));
  await page.locator(".sidebar .nav-item", { hasText: "Logs" }).click();
  await expect(page.locator("main h1")).toHaveText("Logs");
  await expect(page.locator(".source .source-name")).toHaveText(["nginx", "blog-old", "blog"]);
  await expect(page.locator(".source .kind")).toHaveText(["P", "L", "L"]);
  await expect(page.locator(".source.selected")).toHaveText("P nginx");
  await expect(page.locator("tbody .message")).toHaveText(["nginx reloaded"]);
  await page.locator(".source", { hasText: /^L blog$/ }).click();
  await expect(page.locator(".source.selected")).toHaveText("L blog");
  await expectSearch(page);
  expect((await native.calls("log_entries")).map((c) => c.args)).toContainEqual({
    path: BLOG,
    limit: 200,
  });
});

// The command palette carries the site into the view; the view is opened
// from it with "Show its logs".
const palette = existsSync(new URL("../src/views/palette", import.meta.url));

test("logs opened for a site pick that site's source, not one whose folder only starts with its name", async ({
  page,
  open,
}) => {
  test.skip(!palette, "the command palette is not in this build");
  const blog = scenario().sites.find((s) => s.name === "blog")!;
  expect(blog.path).toBe("/home/dev/Sites/blog");
  const native = await open(scenario(), logsFixture(LOGS));
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await page.keyboard.press("Control+k");
  const search = page.getByRole("dialog", { name: "Go to site" }).getByLabel("Search");
  await search.fill("blog");
  await search.press("Tab");
  await search.fill("its logs");
  await search.press("Enter");
  await expect(page.locator("main h1")).toHaveText("Logs");
  await expect(page.locator(".source.selected")).toHaveText("L blog");
  expect((await native.calls("log_entries"))[0].args).toEqual({ path: BLOG, limit: 200 });
  await expectSearch(page);
});

test("the keyboard reaches the entries and Enter opens one's detail", async ({ page, open }) => {
  await open(scenario(), logsFixture(LOGS));
  await page.locator(".sidebar .nav-item", { hasText: "Logs" }).click();
  await page.locator(".source", { hasText: /^L blog$/ }).click();
  await expect(page.locator("tbody .message")).toHaveCount(3);
  // From the refresh button, Tab goes on to the first entry, then the next.
  await page.getByRole("button", { name: "Refresh" }).focus();
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  await expect(page.locator("tbody tr").nth(1)).toBeFocused();
  await page.keyboard.press("Enter");
  await expect(page.getByLabel("Entry detail")).toContainText("Queue worker started");
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Space");
  await expect(page.getByLabel("Entry detail")).toContainText("SQLSTATE: disk full");
  await expect(page.getByLabel("Entry detail")).toContainText("#0 trace");
});
