// An open overlay holds the keyboard: Tab and Shift+Tab stay in its card,
// nothing behind it takes the focus, and the palette closes on Escape from
// wherever the focus is.
import type { Locator, Page } from "@playwright/test";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { expect, scenario, test } from "./harness";

const OVERLAYS: { name: string; label: string; open: (page: Page) => Promise<void> }[] = [
  {
    name: "Settings",
    label: "Settings",
    open: (page) => page.keyboard.press("Control+,"),
  },
  {
    name: "New site",
    label: "Create a new site",
    open: (page) => page.getByRole("button", { name: "+ New site" }).click(),
  },
  {
    name: "About",
    label: "About Pelto",
    open: (page) => page.locator(".nav-item", { hasText: "About" }).click(),
  },
  {
    name: "the palette",
    label: "Go to site",
    open: (page) => page.keyboard.press("Control+k"),
  },
];

const focusInside = (box: Locator) => box.evaluate((el) => el.contains(document.activeElement));
const focusedText = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement | null;
    return `${el?.tagName} ${el?.getAttribute("aria-label") ?? el?.textContent?.trim()}`;
  });

for (const overlay of OVERLAYS) {
  test(`${overlay.name} keeps the focus through Tab and Shift+Tab`, async ({ page, open }) => {
    await open(scenario(), dialogsFixture({ settings: SETTINGS }));
    await expect(page.locator(".status-pill")).toHaveText("Running");
    await overlay.open(page);
    const box = page.getByRole("dialog", { name: overlay.label });
    await expect(box).toBeVisible();
    await expect.poll(() => focusInside(box)).toBe(true);

    // Round the card both ways; every stop is inside it, and the way round
    // comes back to where it began.
    for (const key of ["Tab", "Shift+Tab"]) {
      const start = await focusedText(page);
      const seen = new Set<string>();
      for (let i = 0; i < 30; i++) {
        await page.keyboard.press(key);
        expect(await focusInside(box), `${key} #${i + 1}`).toBe(true);
        seen.add(await focusedText(page));
      }
      expect(seen.has(start), `${key} comes round to ${start}`).toBe(true);
    }

    // The page behind takes no clicks, focus or keys.
    await expect(page.locator(".app")).toHaveAttribute("inert", "");
    await expect(page.locator(".status-pill")).toHaveText("Running");
  });
}

test("Escape closes the palette wherever the focus is", async ({ page, open }) => {
  await open();
  await expect(page.locator(".status-pill")).toHaveText("Running");
  const palette = page.getByRole("dialog", { name: "Go to site" });
  const focusCases: { where: string; focus: (page: Page) => Promise<void> }[] = [
    {
      where: "a command row",
      focus: async () => {
        await palette.getByLabel("Search").fill(">");
        await palette.locator(".row").first().focus();
      },
    },
    {
      where: "the document",
      focus: (page) => page.evaluate(() => (document.activeElement as HTMLElement).blur()),
    },
    { where: "the card", focus: () => palette.focus() },
  ];
  for (const c of focusCases) {
    await page.keyboard.press("Control+k");
    await expect(palette).toBeVisible();
    await c.focus(page);
    await page.keyboard.press("Escape");
    await expect(palette, `Escape from ${c.where}`).toHaveCount(0);
    await expect(page.locator(".app")).not.toHaveAttribute("inert");
  }
});
