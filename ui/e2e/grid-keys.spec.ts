// The result grid by keyboard and for a screen reader: a grid of grid cells
// with one tab stop, moved through by the arrows, Home, End and the page
// keys; its editor named for its cell, saving on Tab and going on.
import type { Page } from "@playwright/test";
import { databaseFixture } from "./fixtures/database";
import { expect, scenario, test } from "./harness";

const col = (name: string, key = "") => ({ name, data_type: "varchar(255)", nullable: !key, key });

const ROWS = 500;
const arg = {
  connections: [
    {
      key: "shop",
      label: "shop_db",
      engine: "mysql",
      database: "shop",
      environment: "Local",
      is_prod: false,
    },
  ],
  tables: { shop: ["events"] },
  data: {
    "shop/events": {
      columns: [col("id", "PRI"), col("name"), col("note")],
      rows: Array.from({ length: ROWS }, (_, i) => [
        String(i + 1),
        `event ${i + 1}`,
        `note ${i + 1}`,
      ]),
    },
  },
};

async function openGrid(page: Page, open: any) {
  const native = await open(scenario(), databaseFixture(arg));
  await page.locator(".nav-item", { hasText: "Database" }).click();
  await page.locator(".tables button", { hasText: "events" }).click();
  const grid = page.getByRole("grid", { name: "Query result" });
  await expect(grid.getByRole("row")).toHaveCount(ROWS + 1);
  return { native, grid };
}

/** The focused cell's row and column, from 0. */
const focused = (page: Page) =>
  page.evaluate(() => {
    const cell = document.activeElement as HTMLElement;
    const row = cell.parentElement as HTMLElement;
    return [cell.getAttribute("role"), Number(row.dataset.row), [...row.children].indexOf(cell)];
  });

test("the grid is a grid of named cells, moved through by Home, End and the page keys", async ({
  page,
  open,
}) => {
  const { grid } = await openGrid(page, open);
  await expect(grid.getByRole("columnheader")).toHaveText(["id", "name", "note"]);
  await expect(grid.getByRole("row").nth(1).getByRole("gridcell")).toHaveText([
    "1",
    "event 1",
    "note 1",
  ]);
  await expect(page.locator(".grid-meta .hint")).toHaveText(
    "· double-click a cell or press Enter to edit",
  );

  await grid.getByRole("gridcell", { name: "event 1", exact: true }).click();
  const steps: [string, [string, number, number]][] = [
    ["End", ["gridcell", 0, 2]],
    ["Home", ["gridcell", 0, 0]],
    ["PageDown", ["gridcell", -1, 0]], // a screenful: checked below
    ["Control+End", ["gridcell", ROWS - 1, 2]],
    ["Control+Home", ["gridcell", 0, 0]],
  ];
  for (const [key, want] of steps) {
    await page.keyboard.press(key);
    const at = await focused(page);
    if (want[1] === -1) {
      // at least a few rows, less than the grid, and the cell shows on screen
      expect(at[1], key).toBeGreaterThan(3);
      expect(at[1], key).toBeLessThan(40);
      const pageRows = at[1] as number;
      await page.keyboard.press("PageDown");
      expect((await focused(page))[1], "a second PageDown").toBe(2 * pageRows);
      await page.keyboard.press("PageUp");
      expect((await focused(page))[1], "PageUp").toBe(pageRows);
      continue;
    }
    expect(at, key).toEqual(want);
  }

  // the last row, reached by Ctrl+End, is scrolled into view
  await page.keyboard.press("Control+End");
  await expect(grid.getByRole("gridcell", { name: `note ${ROWS}`, exact: true })).toBeInViewport();
  await expect(grid.getByRole("gridcell", { name: `note ${ROWS}`, exact: true })).toBeFocused();
});

test("the editor is named for its cell; Tab saves and goes on, Shift+Tab goes back", async ({
  page,
  open,
}) => {
  const { native, grid } = await openGrid(page, open);
  await grid.getByRole("gridcell", { name: "event 2", exact: true }).click();
  await page.keyboard.press("Enter");
  const editor = page.getByRole("textbox", { name: "Cell value of name, row 2", exact: true });
  await expect(editor).toBeFocused();
  await editor.fill("renamed");
  await page.keyboard.press("Tab");

  // saved, and the focus on the next cell of the row, not the toolbar
  await expect(editor).toHaveCount(0);
  expect(await focused(page)).toEqual(["gridcell", 1, 2]);
  await expect(grid.getByRole("row").nth(2).getByRole("gridcell")).toHaveText([
    "2",
    "renamed",
    "note 2",
  ]);
  expect((await native.calls("db_update_cell")).map((c: any) => c.args.value)).toEqual(["renamed"]);

  // at a row's end Tab goes to the next row's first cell
  await page.keyboard.press("Enter");
  await expect(
    page.getByRole("textbox", { name: "Cell value of note, row 2", exact: true }),
  ).toBeFocused();
  await page.keyboard.press("Tab");
  expect(await focused(page)).toEqual(["gridcell", 2, 0]);

  // Shift+Tab goes back; a text left as it was is not written
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await expect(
    page.getByRole("textbox", { name: "Cell value of name, row 3", exact: true }),
  ).toBeFocused();
  await page.keyboard.press("Shift+Tab");
  expect(await focused(page)).toEqual(["gridcell", 2, 0]);
  expect(await native.calls("db_update_cell")).toHaveLength(1);

  // Shift+Enter is a line break, Escape leaves the cell as it was
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Enter");
  await page.keyboard.type("a");
  await page.keyboard.press("Shift+Enter");
  await page.keyboard.type("b");
  // the editor opens with its text selected: typing replaces it
  const open3 = page.getByRole("textbox", { name: "Cell value of name, row 3", exact: true });
  await expect(open3).toHaveValue("a\nb");
  await page.keyboard.press("Escape");
  await expect(open3).toHaveCount(0);
  expect(await focused(page)).toEqual(["gridcell", 2, 1]);
  expect(await native.calls("db_update_cell")).toHaveLength(1);
});
