// The page draws the characters stored. The monospace font joins no pairs
// into one sign (it would draw "!=" as ≠ and "->" as a long arrow) and draws
// "://" as it is, wherever it shows data, names, addresses or paths; a
// carriage return and the line separators in a cell show a visible mark.
import type { Locator, Page } from "@playwright/test";
import { databaseFixture, SHOP_CONNECTION } from "./fixtures/database";
import { expect, scenario, site, test } from "./harness";

// Pairs and runs the font joins or draws apart when left to itself.
const JOINED = "!= <= => -> >= <=> ://";

function plainStyle(l: Locator): Promise<string[]> {
  return l.evaluate((e) => {
    const style = getComputedStyle(e);
    return [style.fontVariantLigatures, style.fontFeatureSettings];
  });
}

async function expectPlain(what: string, l: Locator) {
  const [ligatures, features] = await plainStyle(l);
  expect(ligatures, what).toBe("none");
  expect(features, what).toContain('"liga" 0');
  expect(features, what).toContain('"calt" 0');
}

// The element's text as drawn differs from the same text with the font's
// joining left on: the check can tell the two apart.
async function expectNotJoined(l: Locator) {
  const drawn = await l.screenshot();
  // on the element and every element inside it, since the page's rule sets
  // the features on each element rather than letting them be inherited
  const join = (on: boolean) =>
    l.evaluate((e, on) => {
      for (const x of [e, ...e.querySelectorAll<HTMLElement>("*")]) {
        x.style.fontVariantLigatures = on ? "normal" : "";
        x.style.fontFeatureSettings = on ? "normal" : "";
      }
    }, on);
  await join(true);
  const joined = await l.screenshot();
  await join(false);
  expect(drawn.equals(joined)).toBe(false);
  expect((await l.screenshot()).equals(drawn)).toBe(true);
}

// A mark draws neither as nothing nor as the box of a character the fonts
// lack: it differs from a blank and from each of these, which draw as boxes
// where no font has them (unassigned, private use, control pictures).
const LACKING = ["\u0378", "\uE000", "\u240D", "\u2427"];

async function expectVisibleMark(mark: Locator) {
  const text = (await mark.textContent()) ?? "";
  const drawn = await mark.screenshot();
  for (const stand_in of [" ", ...LACKING]) {
    await mark.evaluate((e, t) => (e.textContent = t), stand_in);
    const other = await mark.screenshot();
    expect(drawn.equals(other), `${text} drawn unlike ${JSON.stringify(stand_in)}`).toBe(false);
  }
  await mark.evaluate((e, t) => (e.textContent = t), text);
  expect((await mark.screenshot()).equals(drawn)).toBe(true);
}

function database(rows: (string | null)[][]) {
  const column = (name: string, key = "") => ({ name, data_type: "text", nullable: !key, key });
  return databaseFixture({
    connections: [SHOP_CONNECTION],
    tables: { shop: ["users", "!=", "<=>", "a->b"] },
    data: {
      "shop/users": { columns: [column("id", "PRI"), column("v"), column("w")], rows },
    },
  });
}

async function openUsers(page: Page, open: any, rows: (string | null)[][]) {
  await open(scenario(), database(rows));
  await page.locator(".nav-item", { hasText: "Database" }).click();
  await page.locator(".tables button", { hasText: "users" }).click();
}

const cell = (page: Page, row: number, col: number) =>
  page.locator(`.grid [role="row"][data-row="${row}"] [role="gridcell"]`).nth(col);

test("Database: cells, column names, table names and the SQL editor draw every character", async ({
  page,
  open,
}) => {
  await openUsers(page, open, [["1", JOINED, "http://127.0.0.1:3000"]]);
  await expect(cell(page, 0, 1)).toHaveText(JOINED);
  await expectPlain("cell", cell(page, 0, 1));
  await expectNotJoined(cell(page, 0, 1));
  await expectPlain("column name", page.locator('.grid [role="columnheader"]').first());
  const tables = page.locator(".tables button");
  await expect(tables).toHaveText(["users", "!=", "<=>", "a->b"]);
  for (const button of await tables.all()) await expectPlain("table button", button);
  await expectNotJoined(tables.nth(2));

  const editor = page.locator(".sql-editor textarea");
  await editor.fill(`select '${JOINED}' where a != b -- =>`);
  await expectPlain("editor", editor);
  const layer = page.locator(".sql-editor .layer");
  await expectPlain("highlight layer", layer);
  for (const token of await layer.locator("span").all()) await expectPlain("token", token);

  await cell(page, 0, 1).dblclick();
  await expectPlain("cell editor", page.getByLabel("Cell value"));
});

test("Database: a carriage return and the line separators show a visible mark", async ({
  page,
  open,
}) => {
  await openUsers(page, open, [["1", "one\rtwo\r\n", "a\u2028b\u2029c\u0085d"]]);
  await expect(cell(page, 0, 1).locator(".ctl")).toHaveText(["¤", "¤", "¶"]);
  await expect(cell(page, 0, 2)).toHaveText("a¶b¶c¶d");
  await expect(cell(page, 0, 2)).toHaveAttribute("title", "a\u2028b\u2029c\u0085d");
  await expectVisibleMark(cell(page, 0, 1).locator(".ctl").first());
  await expectVisibleMark(cell(page, 0, 1).locator(".ctl").last());
  await expectVisibleMark(cell(page, 0, 2).locator(".ctl").first());
});

test("Sites: addresses and paths draw every character", async ({ page, open }) => {
  await open(
    scenario({
      sites: [
        site("shop", { path: "/home/dev/a->b/<=>" }),
        site("grafana", {
          driver: "proxy",
          docker: true,
          docker_id: "4f2a9c",
          docker_running: true,
          proxy_to: "http://127.0.0.1:3001",
        }),
      ],
    }),
  );
  const row = (name: string) => page.locator(`table.sites tr[data-site="${name}"]`);
  await expect(row("shop").locator(".detail")).toHaveText("/home/dev/a->b/<=>");
  await expect(row("grafana").locator(".detail")).toHaveText("🐳 http://127.0.0.1:3001");
  await row("shop").getByTitle("Share publicly").click();
  const shared = row("shop").locator(".share-url");
  await expect(shared).toHaveText("🌍 https://shop.share.example");
  for (const [what, l] of [
    ["path", row("shop").locator(".detail")],
    ["proxy target", row("grafana").locator(".detail")],
    ["address", row("shop").locator(".host a")],
    ["public address", shared],
  ] as const) {
    await expectPlain(what, l);
    for (const inner of await l.locator("*").all()) await expectPlain(what, inner);
  }
  await expectNotJoined(row("grafana").locator(".detail"));
});
