import type { Page } from "@playwright/test";
import { databaseFixture, dbGate, type DatabaseArg } from "./fixtures/database";
import { expect, scenario, test } from "./harness";

// The key hints as macOS shows them; key-labels.spec.ts has the Linux ones.
test.use({ platform: "MacIntel" });

const col = (name: string, key = "", data_type = "varchar(255)") => ({
  name,
  data_type,
  nullable: key === "",
  key,
});
const conn = (key: string, label: string, engine: string, is_prod = false) => ({
  key,
  label,
  engine,
  database: label,
  environment: is_prod ? "Production" : "Local",
  is_prod,
});

function data(): DatabaseArg {
  return {
    connections: [
      conn("shop", "shop_db", "mysql"),
      conn("notes", "notes", "sqlite"),
      conn("live", "live_db", "postgres", true),
    ],
    tables: { shop: ["users", "products"], notes: ["notes"], live: ["orders"] },
    data: {
      "shop/users": {
        columns: [col("id", "PRI", "int"), col("name"), col("bio", "", "text")],
        rows: [
          ["1", "ann", null],
          ["2", "bob", "x".repeat(200)],
        ],
        indexes: [
          { name: "PRIMARY", unique: true, columns: ["id"] },
          { name: "users_name_bio", unique: false, columns: ["name", "bio"] },
        ],
      },
      "shop/products": {
        columns: [col("id", "PRI", "int"), col("name")],
        rows: [["1", "chair"]],
      },
      "notes/notes": { columns: [col("body", "", "TEXT")], rows: [["hello"]] },
      "live/orders": { columns: [col("id", "PRI", "int")], rows: [["9"]] },
    },
    foreignKeys: {
      shop: [
        { table: "orders", column: "user_id", ref_table: "users", ref_column: "id" },
        { table: "users", column: "team_id", ref_table: "teams", ref_column: "id" },
      ],
    },
    queries: {
      "select id, name from products": {
        columns: ["id", "name"],
        rows: [["1", "chair"]],
        rows_affected: null,
        elapsed_ms: 1,
        is_select: true,
        truncated: false,
      },
      "update users set name = 'x'": {
        columns: [],
        rows: [],
        rows_affected: null,
        elapsed_ms: 7,
        is_select: false,
        truncated: false,
      },
      "select * from nowhere": {
        error: "MySqlError { ERROR 1146 (42S02): Table 'shop.nowhere' doesn't exist }",
      },
    },
  };
}

async function openDatabase(page: Page, open: any, arg = data()) {
  const native = await open(scenario(), databaseFixture(arg));
  await page.locator(".nav-item", { hasText: "Database" }).click();
  return native;
}

const editor = (page: Page) => page.locator(".sql-editor textarea");
const cells = (page: Page, row: number) =>
  page.locator(`.grid [role="row"][data-row="${row}"] [role="gridcell"]`);

test("opening chooses the first connection; a table fills the editor and shows its rows", async ({
  page,
  open,
}) => {
  const native = await openDatabase(page, open);
  const buttons = page.locator(".connections button");
  await expect(buttons).toHaveText([
    /MYSQL\s*shop_db/i,
    /SQLITE\s*notes/i,
    /POSTGRES\s*live_db\s*⚠ prod/i,
  ]);
  await expect(buttons.first()).toHaveClass(/active/);
  await expect(buttons.nth(2).locator(".prod")).toHaveAttribute("title", "Looks like production");
  await expect(page.locator(".tables-head")).toHaveText("Tables (2)");
  await expect(page.locator(".tables button")).toHaveText(["users", "products"]);
  await expect(page.locator(".main .hint")).toHaveText(
    "Pick a table on the left, or write a query and press ⌘⏎.",
  );
  await expect(page.locator(".buttons button")).toHaveText(["Run ⌘⏎"]);
  await expect(page.locator(".buttons button")).toBeDisabled();

  await page.locator(".tables button", { hasText: "users" }).click();
  await expect(editor(page)).toHaveValue("select * from users limit 500");
  await expect(page.locator(".tables button.sel")).toHaveText("users");
  await expect(page.locator(".grid-meta")).toHaveText(
    "2 rows · 2ms · double-click a cell or press Enter to edit",
  );
  await expect(page.locator('.grid [role="columnheader"]')).toHaveText(["id", "name", "bio"]);
  await expect(cells(page, 0)).toHaveText(["1", "ann", "NULL"]);
  const nullCell = cells(page, 0).nth(2);
  await expect(nullCell).toHaveCSS("font-style", "italic");
  const long = cells(page, 1).nth(2);
  await expect(long).toHaveAttribute("title", "x".repeat(200));
  await expect(long).toHaveCSS("text-overflow", "ellipsis");
  expect(await long.evaluate((e) => [e.clientWidth <= 340, e.clientHeight < 30])).toEqual([
    true,
    true,
  ]);
  await expect(page.locator(".buttons button")).toHaveText(["Run ⌘⏎", "Data", "Schema"]);
  await expect(page.locator(".buttons button.on")).toHaveText("Data");

  const calls = (await native.calls()).filter((c: { cmd: string }) => c.cmd.startsWith("db_"));
  expect(calls).toEqual([
    { cmd: "db_connections", args: {} },
    { cmd: "db_tables", args: { key: "shop" } },
    { cmd: "db_columns", args: { key: "shop", table: "users" } },
    { cmd: "db_query", args: { key: "shop", sql: "select * from users limit 500" } },
  ]);
});

test("the highlight layer lies exactly under the editor and follows its scroll", async ({
  page,
  open,
}) => {
  await openDatabase(page, open);
  const text = "select 'a''b' -- note\n" + "from users where id < 10\n".repeat(12) + "limit 5";
  await editor(page).fill(text);
  const layer = page.locator(".sql-editor .layer");
  await expect(layer.locator(".tok-keyword").first()).toHaveText("select");
  await expect(layer.locator(".tok-string")).toHaveText("'a''b'");
  await expect(layer).toHaveAttribute("aria-hidden", "true");
  const props = [
    "font-family",
    "font-size",
    "line-height",
    "padding-top",
    "padding-left",
    "border-top-width",
    "white-space",
    "overflow-wrap",
    "box-sizing",
    "border-top-left-radius",
  ];
  const styles = (el: Element, names: string[]) => {
    const s = getComputedStyle(el);
    const r = el.getBoundingClientRect();
    return [
      ...names.map((n) => s.getPropertyValue(n)),
      r.x,
      r.y,
      r.width,
      r.height,
      el.clientWidth,
    ];
  };
  expect(await layer.evaluate(styles, props)).toEqual(await editor(page).evaluate(styles, props));
  await editor(page).evaluate((e) => (e.scrollTop = 80));
  await expect.poll(() => layer.evaluate((e) => e.scrollTop)).toBe(80);
});

test("a cell edited with Enter is written once, by its key, and shown in place", async ({
  page,
  open,
}) => {
  const native = await openDatabase(page, open);
  await page.locator(".tables button", { hasText: "users" }).click();
  await cells(page, 1).nth(1).dblclick();
  const input = page.getByLabel("Cell value");
  await expect(input).toBeFocused();
  await expect(input).toHaveValue("bob");
  await input.fill("robert");
  await input.press("Enter");
  await expect(page.locator(".toast")).toHaveText("Updated name");
  await expect(cells(page, 1).nth(1)).toHaveText("robert");
  await expect(input).toHaveCount(0);
  await page.locator(".tables-head").click();
  expect(await native.calls("db_update_cell")).toEqual([
    {
      cmd: "db_update_cell",
      args: { key: "shop", table: "users", column: "name", value: "robert", pk: [["id", "2"]] },
    },
  ]);
  // the table was read once more, for what the server stored
  expect(await native.calls("db_query")).toHaveLength(2);

  // into a NULL cell and away, and Escape, write nothing
  await cells(page, 0).nth(2).dblclick();
  await expect(input).toHaveValue("");
  await page.locator(".tables-head").click();
  await expect(input).toHaveCount(0);
  await cells(page, 0).nth(1).dblclick();
  await input.fill("changed");
  await input.press("Escape");
  await expect(input).toHaveCount(0);
  await expect(cells(page, 0)).toHaveText(["1", "ann", "NULL"]);
  expect(await native.calls("db_update_cell")).toHaveLength(1);
});

test("a PostgreSQL table named with capitals is read and written as itself", async ({
  page,
  open,
}) => {
  const arg = data();
  arg.connections.push(conn("lab", "lab", "postgres"));
  arg.tables.lab = ["stocks", "Stocks"];
  arg.data["lab/stocks"] = { columns: [col("id", "PRI", "int"), col("price")], rows: [["1", "5"]] };
  arg.data["lab/Stocks"] = { columns: [col("id", "PRI", "int"), col("price")], rows: [["1", "7"]] };
  const native = await openDatabase(page, open, arg);
  await page.locator(".connections button", { hasText: "lab" }).click();
  const table = (name: string) => page.getByRole("button", { name, exact: true });
  await table("Stocks").click();
  await expect(editor(page)).toHaveValue('select * from "Stocks" limit 500');
  await expect(cells(page, 0)).toHaveText(["1", "7"]);
  await cells(page, 0).nth(1).dblclick();
  await page.getByLabel("Cell value").fill("9");
  await page.getByLabel("Cell value").press("Enter");
  await expect(page.locator(".toast")).toHaveText("Updated price");
  expect((await native.calls("db_update_cell")).map((c: { args: unknown }) => c.args)).toEqual([
    { key: "lab", table: "Stocks", column: "price", value: "9", pk: [["id", "1"]] },
  ]);
  await table("stocks").click();
  await expect(editor(page)).toHaveValue("select * from stocks limit 500");
  await expect(cells(page, 0)).toHaveText(["1", "5"]);
});

test("a row whose key did not arrive as text opens no editor and says why", async ({
  page,
  open,
}) => {
  const arg = data();
  arg.tables.shop!.push("tokens");
  arg.data["shop/tokens"] = {
    columns: [col("id", "PRI", "binary(16)"), col("name")],
    rows: [
      ["\uFFFD\u0001\uFFFD", "a"],
      ["ab-12", "b"],
    ],
  };
  const native = await openDatabase(page, open, arg);
  await page.locator(".tables button", { hasText: "tokens" }).click();
  await expect(page.locator(".grid-meta .hint")).toBeVisible();
  await cells(page, 0).nth(1).dblclick();
  await expect(page.locator(".toast")).toHaveText(
    "This row cannot be edited: its key id holds bytes that are not text",
  );
  await expect(page.getByLabel("Cell value")).toHaveCount(0);
  await cells(page, 1).nth(1).dblclick();
  await expect(page.getByLabel("Cell value")).toHaveValue("b");
  await page.getByLabel("Cell value").press("Escape");
  expect(await native.calls("db_update_cell")).toEqual([]);
});

test("a grid of a hand-written query on another table is not editable", async ({ page, open }) => {
  await openDatabase(page, open);
  await page.locator(".tables button", { hasText: "users" }).click();
  await expect(page.locator(".grid-meta .hint")).toBeVisible();
  await editor(page).fill("select id, name from products");
  await page.locator(".buttons button.primary").click();
  await expect(page.locator(".grid-meta")).toHaveText("1 row · 1ms");
  await cells(page, 0).nth(1).dblclick();
  await expect(page.getByLabel("Cell value")).toHaveCount(0);
  await expect(page.locator(".grid")).not.toHaveClass(/editable/);

  await editor(page).fill("update users set name = 'x'");
  await page.locator(".buttons button.primary").click();
  await expect(page.locator(".grid-meta")).toHaveText("0 affected · 7ms");
});

test("a production connection shows the banner and opens no editor", async ({ page, open }) => {
  const native = await openDatabase(page, open);
  await expect(page.locator(".banner")).toHaveCount(0);
  await page.locator(".connections button", { hasText: "live_db" }).click();
  await expect(page.locator(".connections button.active")).toContainText("live_db");
  await expect(page.locator(".banner")).toHaveText(
    "⚠ This connection looks like production. Editing is disabled here to protect live data.",
  );
  await expect(page.locator(".banner b")).toHaveText("production");
  await page.locator(".tables button", { hasText: "orders" }).click();
  await expect(page.locator(".grid-meta")).toHaveText("1 row · 2ms");
  await cells(page, 0).nth(0).dblclick();
  await expect(page.getByLabel("Cell value")).toHaveCount(0);
  expect(await native.calls("db_update_cell")).toEqual([]);
});

test("a failing query run with Ctrl+Enter or ⌘+Enter shows the native error as it is", async ({
  page,
  open,
}) => {
  const native = await openDatabase(page, open);
  await editor(page).fill("select * from nowhere");
  await editor(page).press("Control+Enter");
  await expect(page.locator(".error")).toHaveText(
    "MySqlError { ERROR 1146 (42S02): Table 'shop.nowhere' doesn't exist }",
  );
  await expect(editor(page)).toHaveValue("select * from nowhere");
  await editor(page).fill("<b>bold</b>");
  await editor(page).press("Meta+Enter");
  await expect(page.locator(".error")).toHaveText('near "<b>bold</b>": syntax error');
  await expect(page.locator(".error b")).toHaveCount(0);
  await expect(editor(page)).toHaveValue("<b>bold</b>");
  expect(
    (await native.calls("db_query")).map((c: { args: { sql: string } }) => c.args.sql),
  ).toEqual(["select * from nowhere", "<b>bold</b>"]);
});

test("columns that arrive for a table no longer chosen are dropped", async ({ page, open }) => {
  const arg = data();
  // products' key is `sku`: its late columns would make edits of users go by sku
  arg.data["shop/products"]!.columns = [col("sku", "PRI"), col("id"), col("name")];
  const native = await openDatabase(page, open, arg);
  const gate = dbGate(page);
  await gate.hold("db_columns");
  await page.locator(".tables button", { hasText: "products" }).click();
  await page.locator(".tables button", { hasText: "users" }).click();
  await expect.poll(() => gate.waiting("db_columns")).toHaveLength(2);
  await gate.pass("db_columns", "table", "users");
  await expect(page.locator(".grid-meta .hint")).toBeVisible();
  await gate.pass("db_columns", "table", "products");

  await cells(page, 0).nth(1).dblclick();
  await page.getByLabel("Cell value").fill("anne");
  await page.getByLabel("Cell value").press("Enter");
  await expect(page.locator(".toast")).toHaveText("Updated name");
  expect((await native.calls("db_update_cell"))[0].args.pk).toEqual([["id", "1"]]);
  // the abandoned choice ran no query (the second one reads the written cell back)
  expect(
    (await native.calls("db_query")).map((c: { args: { sql: string } }) => c.args.sql),
  ).toEqual(["select * from users limit 500", "select * from users limit 500"]);
});

test("Schema shows columns, indexes and the table's own foreign keys", async ({ page, open }) => {
  const native = await openDatabase(page, open);
  await page.locator(".tables button", { hasText: "users" }).click();
  await page.locator(".buttons button", { hasText: "Schema" }).click();
  const blocks = page.locator(".schema section");
  await expect(blocks.locator("h2")).toHaveText(["Columns", "Indexes", "Foreign keys"]);
  await expect(blocks.nth(0).locator("th")).toHaveText(["Column", "Type", "Null", "Key"]);
  await expect(blocks.nth(0).locator("tbody tr").first().locator("td")).toHaveText([
    "id",
    "int",
    "no",
    "PRI",
  ]);
  await expect(blocks.nth(1).locator("tbody tr").nth(1).locator("td")).toHaveText([
    "users_name_bio",
    "no",
    "name, bio",
  ]);
  await expect(blocks.nth(2).locator("tbody tr td")).toHaveText(["team_id", "teams.id"]);
  await expect(page.locator(".buttons button.on")).toHaveText("Schema");
  const order = (await native.calls())
    .map((c: { cmd: string }) => c.cmd)
    .filter((c: string) => c.startsWith("db_"));
  expect(order.slice(-3)).toEqual(["db_columns", "db_indexes", "db_foreign_keys"]);

  await page.locator(".buttons button", { hasText: "Data" }).click();
  await expect(cells(page, 0)).toHaveText(["1", "ann", "NULL"]);
});

test("no connections: only the empty paragraph", async ({ page, open }) => {
  await openDatabase(page, open, { ...data(), connections: [] });
  await expect(page.locator(".none")).toHaveText(
    "No databases found. Pelto reads each site's .env — link a project with a database, or start one under Services.",
  );
  await expect(page.locator(".connections, .sql-editor")).toHaveCount(0);
});

test("a long result is drawn a screenful first, then whole; an edit keeps it, a new result starts again", async ({
  page,
  open,
}) => {
  const arg = data();
  arg.tables.shop!.push("events");
  arg.data["shop/events"] = {
    columns: [col("id", "PRI", "int"), col("name")],
    rows: Array.from({ length: 300 }, (_, r) => [String(r + 1), `event ${r + 1}`]),
  };
  await page.clock.install({ time: Date.UTC(2026, 11, 17, 10, 0, 0) });
  await openDatabase(page, open, arg);
  await page.clock.pauseAt(Date.UTC(2026, 11, 17, 10, 1, 0));
  const rows = page.locator('.grid [role="row"][data-row]');
  const drawnNow = () => rows.count();

  await page.locator(".tables button", { hasText: "events" }).click();
  await expect(cells(page, 0)).toHaveText(["1", "event 1"]);
  const first = await drawnNow();
  expect(first).toBeGreaterThan(0);
  expect(first).toBeLessThan(300);
  await page.clock.runFor(1000);
  await expect(rows).toHaveCount(300);
  await expect(page.locator('.grid [role="columnheader"]')).toHaveText(["id", "name"]);
  await expect(rows.locator('[role="gridcell"]:first-child')).toHaveText(
    arg.data["shop/events"].rows.map((r) => r[0]!),
  );

  await rows.nth(0).evaluate((row) => (row.dataset.drawn = "once"));
  await cells(page, 250).nth(1).dblclick();
  await page.getByLabel("Cell value").fill("renamed");
  await page.getByLabel("Cell value").press("Enter");
  await expect(cells(page, 250)).toHaveText(["251", "renamed"]);
  await expect(rows).toHaveCount(300);
  await expect(rows.nth(0)).toHaveAttribute("data-drawn", "once");

  await page.locator(".tables button", { hasText: "users" }).click();
  await expect(rows).toHaveCount(2);
  await page.locator(".tables button", { hasText: "events" }).click();
  await expect(cells(page, 0)).toHaveText(["1", "event 1"]);
  expect(await drawnNow()).toBe(first);
  await page.clock.runFor(1000);
  await expect(cells(page, 250)).toHaveText(["251", "renamed"]);
  await expect(rows).toHaveCount(300);
});

test("a grid cell reached by arrows opens its editor with Enter and saves with Enter", async ({
  page,
  open,
}) => {
  const native = await openDatabase(page, open);
  await page.locator(".tables button", { hasText: "users" }).click();
  await expect(cells(page, 1)).toHaveCount(3);
  // one tab stop: the first cell, reached from the table list
  await page.locator(".tables button", { hasText: "products" }).focus();
  await page.locator(".tables button", { hasText: "users" }).focus();
  await expect(page.locator('.grid [tabindex="0"]')).toHaveCount(1);
  await page.locator('.grid [tabindex="0"]').focus();
  await expect(cells(page, 0).nth(0)).toBeFocused();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight"); // stays in the last column
  await page.keyboard.press("ArrowLeft");
  await expect(cells(page, 1).nth(1)).toBeFocused();
  await page.keyboard.press("Enter");
  const input = page.getByLabel("Cell value");
  await expect(input).toBeFocused();
  await expect(input).toHaveValue("bob");
  await page.keyboard.press("ControlOrMeta+a");
  await page.keyboard.type("robert");
  await page.keyboard.press("Enter");
  await expect(page.locator(".toast")).toHaveText("Updated name");
  await expect(input).toHaveCount(0);
  await expect(cells(page, 1).nth(1)).toHaveText("robert");
  await expect(cells(page, 1).nth(1)).toBeFocused();
  expect((await native.calls("db_update_cell")).map((c: { args: unknown }) => c.args)).toEqual([
    { key: "shop", table: "users", column: "name", value: "robert", pk: [["id", "2"]] },
  ]);
  // F2 opens too, and Escape gives the focus back with nothing written
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("F2");
  await expect(input).toHaveValue("ann");
  await page.keyboard.press("Escape");
  await expect(input).toHaveCount(0);
  await expect(cells(page, 0).nth(1)).toBeFocused();
  expect(await native.calls("db_update_cell")).toHaveLength(1);
});

test("a value with line breaks is edited with them kept, and shown with its blanks", async ({
  page,
  open,
}) => {
  const arg = data();
  arg.data["shop/users"]!.rows = [
    ["1", " ann ", "Main St 1\nBerlin\n\tend"],
    ["2", "bob", "lone\rreturn\r\nand\n"],
  ];
  const native = await openDatabase(page, open, arg);
  await page.locator(".tables button", { hasText: "users" }).click();
  const cell = cells(page, 0).nth(2);
  await expect(cell).toHaveText("Main St 1⏎Berlin⏎→end");
  await expect(cell).toHaveAttribute("title", "Main St 1\nBerlin\n\tend");
  await expect(cells(page, 1).nth(2).locator(".ctl")).toHaveText(["␍", "␍", "⏎", "⏎"]);
  await expect(cells(page, 0).nth(1)).toHaveText(" ann ");
  expect(
    await cells(page, 0)
      .nth(1)
      .evaluate((e) => getComputedStyle(e).whiteSpace),
  ).toBe("pre");
  await cell.dblclick();
  const input = page.getByLabel("Cell value");
  await expect(input).toHaveValue("Main St 1\nBerlin\n\tend");
  await input.press("ControlOrMeta+End");
  await input.press("Shift+Enter");
  await input.pressSequentially("(DE)");
  await input.press("Enter");
  await expect(page.locator(".toast")).toHaveText("Updated bio");
  expect((await native.calls("db_update_cell")).map((c: { args: unknown }) => c.args)).toEqual([
    {
      key: "shop",
      table: "users",
      column: "bio",
      value: "Main St 1\nBerlin\n\tend\n(DE)",
      pk: [["id", "1"]],
    },
  ]);
  await expect(cell).toHaveText("Main St 1⏎Berlin⏎→end⏎(DE)");
  // a lone carriage return cannot pass through the editor: no editor opens
  await cells(page, 1).nth(2).dblclick();
  await expect(page.locator(".toast").last()).toHaveText(
    "This cell cannot be edited here: bio holds a carriage return the editor would not keep",
  );
  await expect(input).toHaveCount(0);
});

test("an edit the native side refuses shows its reason and keeps the cell", async ({
  page,
  open,
}) => {
  const arg = data();
  const reason = "The key as shown reads the same in 2 rows \u2014 nothing was changed";
  arg.writeErrors = { "shop/users": reason };
  const native = await openDatabase(page, open, arg);
  await page.locator(".tables button", { hasText: "users" }).click();
  await cells(page, 0).nth(1).dblclick();
  await page.getByLabel("Cell value").fill("anne");
  await page.getByLabel("Cell value").press("Enter");
  await expect(page.locator(".toast")).toHaveText(reason);
  await expect(cells(page, 0).nth(1)).toHaveText("ann");
  // nothing read again after a refusal
  expect(await native.calls("db_query")).toHaveLength(1);
});
