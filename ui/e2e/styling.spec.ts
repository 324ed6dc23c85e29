// The page's shared looks where the views use them, in both themes: form
// controls in the theme's colours, the table rule, the Settings dialog's
// columns, and the few view rules that keep a box within its place.
import type { Locator, Page } from "@playwright/test";
import { usersDatabase } from "./fixtures/database";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { logsFixture } from "./fixtures/logs";
import { mail, mailFixture } from "./fixtures/mail";
import { navTo } from "./fixtures/traffic";
import { expect, scenario, test } from "./harness";

const THEMES = {
  dark: {
    bg: "rgb(22, 22, 30)",
    bg2: "rgb(26, 27, 38)",
    bg3: "rgb(31, 32, 48)",
    dim: "rgb(120, 124, 153)",
  },
  light: {
    bg: "rgb(255, 255, 255)",
    bg2: "rgb(245, 246, 250)",
    bg3: "rgb(236, 238, 243)",
    dim: "rgb(107, 112, 128)",
  },
};

const css = (l: Locator, property: string, pseudo?: string) =>
  l.evaluate((e, [p, ps]) => getComputedStyle(e, ps).getPropertyValue(p as string), [
    property,
    pseudo,
  ] as const);
type Box = { left: number; right: number; top: number; bottom: number; width: number };
const box = (l: Locator): Promise<Box> => l.evaluate((e) => e.getBoundingClientRect().toJSON());

async function openDatabase(page: Page, open: (...a: any[]) => Promise<unknown>) {
  await open(scenario(), usersDatabase([["1", "ann", "x".repeat(400)]]));
  await navTo(page, "Database");
  await page.locator(".tables button", { hasText: "users" }).click();
}

for (const [theme, colour] of Object.entries(THEMES)) {
  test.describe(`${theme} theme`, () => {
    test.beforeEach(async ({ page }) => {
      await page.addInitScript((t) => localStorage.setItem("pelto-theme", t), theme);
    });

    test("form controls take the theme's colours; placeholders are dim", async ({ page, open }) => {
      await open();
      expect(await css(page.locator("html"), "color-scheme")).toBe(theme);
      const select = page.locator("table.sites select").first();
      expect(await css(select, "appearance")).toBe("none");
      expect(await css(select, "background-color")).toBe(colour.bg3);
      expect(await css(select, "font-size")).toBe("12px");
      expect(await css(select, "font-family")).toContain("JetBrains Mono");
      expect(await css(select, "padding")).toBe("4px 20px 4px 6px");
      const filter = page.locator(".site-filter input");
      expect(await css(filter, "color", "::placeholder")).toBe(colour.dim);

      await navTo(page, "Tools");
      const port = page.locator("input[type=number]").first();
      expect(await css(port, "background-color")).toBe(colour.bg);
      const kind = page.locator("fieldset select").first();
      expect([await css(kind, "appearance"), await css(kind, "background-color")]).toEqual([
        "none",
        colour.bg,
      ]);
    });

    test("Settings: the navigation on --bg, the footer on --bg-2", async ({ page, open }) => {
      await open(
        scenario(),
        dialogsFixture({
          settings: SETTINGS,
        }),
      );
      await page.locator(".toolbar .btn.icon", { hasText: "⚙" }).click();
      const settings = page.getByRole("dialog", { name: "Settings" });
      expect(await css(settings.locator(".snav"), "background-color")).toBe(colour.bg);
      expect(await css(settings.locator(".foot"), "background-color")).toBe(colour.bg2);
      expect(await css(settings.locator(".page"), "padding")).toBe("20px 22px");
    });

    test("New site and About: their boxes' padding", async ({ page, open }) => {
      await open(scenario(), dialogsFixture({ settings: SETTINGS }));
      await page.getByRole("button", { name: "+ New site" }).click();
      const newSite = page.getByRole("dialog", { name: "Create a new site" });
      expect(await css(newSite.locator(".new-site"), "padding")).toBe("22px 24px");
      await newSite.getByRole("button", { name: "Cancel" }).click();
      await page.locator(".nav-item", { hasText: "About" }).click();
      const about = page.getByRole("dialog", { name: "About Pelto" });
      expect(await css(about.locator(".about"), "padding")).toBe("26px 28px");
    });

    test("Database: Schema tables follow the table rule", async ({ page, open }) => {
      await openDatabase(page, open);
      await page.locator(".buttons button", { hasText: "Schema" }).click();
      const table = page.locator(".schema table").first();
      const th = table.locator("th").first();
      expect([
        await css(th, "text-transform"),
        await css(th, "font-size"),
        await css(th, "color"),
        await css(th, "text-align"),
      ]).toEqual(["uppercase", "10px", colour.dim, "left"]);
      expect(await css(table, "box-shadow")).toContain("0px 0px 0px 1px");
      // the frame, just outside the table, is inside the scrolling box
      const [outer, inner] = [await box(page.locator(".schema")), await box(table)];
      expect(inner.left - outer.left).toBeGreaterThanOrEqual(1);
      expect(outer.right - inner.right).toBeGreaterThanOrEqual(1);
    });
  });
}

test("the Logs table's frame is drawn whole inside its scrolling box", async ({ page, open }) => {
  const path = "/var/log/pelto/nginx.log";
  await open(
    scenario(),
    logsFixture({
      sources: [{ name: "nginx", path, kind: "service" }],
      entries: {
        [path]: [{ level: "notice", datetime: "2026-12-17 10:00:01", message: "nginx reloaded" }],
      },
    }),
  );
  await navTo(page, "Logs");
  await page.locator(".source", { hasText: "nginx" }).click();
  await expect(page.locator("tbody .message")).toHaveText(["nginx reloaded"]);
  const [outer, inner] = [
    await box(page.locator(".entries")),
    await box(page.locator(".entries table")),
  ];
  expect(inner.left - outer.left).toBeGreaterThanOrEqual(1);
  expect(outer.right - inner.right).toBeGreaterThanOrEqual(1);
  expect(inner.top - outer.top).toBeGreaterThanOrEqual(1);
});

test("Mail: the HTML tab scrolls only for a body taller than the frame", async ({ page, open }) => {
  await open(
    scenario(),
    mailFixture({ mails: [mail(7, "Your invoice", { html: "<p>Hello</p>" })] }),
  );
  await navTo(page, "Mail");
  await page.locator(".item", { hasText: "Your invoice" }).click();
  const frame = page.locator('iframe[title="email html"]');
  await expect(frame).toBeVisible();
  const body = frame.locator("..");
  expect(await body.evaluate((e) => e.scrollHeight - e.clientHeight)).toBe(0);
});

test("Database: the cell editor stays within its cell, or a narrow cell's and the grid", async ({
  page,
  open,
}) => {
  await openDatabase(page, open);
  const cells = page.locator('.grid [role="row"][data-row="0"] [role="gridcell"]');
  const grid = await box(page.locator(".grid-box"));
  for (const i of [0, 1, 2]) {
    const cell = await box(cells.nth(i));
    await cells.nth(i).dblclick();
    const editor = page.getByLabel("Cell value");
    const b = await box(editor);
    if (cell.width >= 96) {
      // a wide cell's editor covers that cell and no other
      expect(Math.abs(b.left - cell.left)).toBeLessThanOrEqual(1);
      expect(Math.abs(b.right - cell.right)).toBeLessThanOrEqual(1);
    } else {
      // a narrow one's is a little wider
      expect(b.width).toBeLessThanOrEqual(96);
    }
    expect(b.right).toBeLessThanOrEqual(grid.right);
    await editor.press("Escape");
    await expect(editor).toHaveCount(0);
  }
});
