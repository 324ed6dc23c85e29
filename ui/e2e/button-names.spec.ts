// Every button says what it does to a screen reader: a button drawn only as
// a glyph is named by the words of its tooltip.
import type { Page } from "@playwright/test";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { tunnelsFixture } from "./fixtures/tunnels";
import { expect, scenario, test } from "./harness";

/** The visible buttons whose accessible name holds no word. */
const unnamed = (page: Page) =>
  page.evaluate(() =>
    [...document.querySelectorAll("button")]
      .filter((b) => b.getClientRects().length > 0)
      .map((b) => ({ html: b.outerHTML.slice(0, 120), name: b.getAttribute("aria-label") ?? "" }))
      .filter((b) => !/\p{L}/u.test(b.name || b.html.replace(/<[^>]*>/g, "")))
      .map((b) => b.html),
  );

const nav = (page: Page, label: string) =>
  page.locator(".sidebar .nav-item", { hasText: label }).click();

test("glyph buttons carry their tooltip's words as their name", async ({ page, open }) => {
  await open(
    scenario(),
    dialogsFixture({ settings: SETTINGS }),
    tunnelsFixture({
      tunnels: [
        {
          site: "blog.test",
          public_url: "https://blog.share.example",
          started_at_ms: Date.now(),
          request_count: 3,
        },
      ],
    }),
  );
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
  const names = [
    "Settings",
    "Open in browser",
    "Reveal folder",
    "Remove from list (keeps files)",
    "Restart container",
    "Stop container",
  ];
  for (const name of names) {
    await expect(page.getByRole("button", { name, exact: true }).first()).toBeVisible();
  }
  expect(await unnamed(page)).toEqual([]);

  await nav(page, "Tunnels");
  await expect(page.getByRole("button", { name: "Open", exact: true })).toBeVisible();
  expect(await unnamed(page)).toEqual([]);

  await nav(page, "Logs");
  await expect(page.getByRole("button", { name: "Refresh", exact: true })).toBeVisible();
  expect(await unnamed(page)).toEqual([]);

  await page.getByRole("button", { name: "Settings", exact: true }).click();
  await expect(page.getByRole("dialog", { name: "Settings" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Remove", exact: true }).first()).toBeVisible();
  expect(await unnamed(page)).toEqual([]);
});
