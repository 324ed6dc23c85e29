// The Database view on the real command layer: the daemon lists a site whose
// .env names a SQLite file, and a cell edited in the grid is read back from
// that file.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { daemonScenario, daemonSite, expect, ok, test } from "./harness";

const sqlite = (file: string, sql: string) =>
  execFileSync("sqlite3", [file, sql], { encoding: "utf8" });

test("a cell edited in the grid is written to the SQLite file", async ({
  page,
  openWithDaemon,
}) => {
  const work = mkdtempSync(join(tmpdir(), "pelto-db-page-"));
  try {
    const project = join(work, "notes");
    mkdirSync(join(project, "database"), { recursive: true });
    writeFileSync(join(project, ".env"), "APP_NAME=Notes\nDB_CONNECTION=sqlite\n");
    const file = join(project, "database", "database.sqlite");
    sqlite(
      file,
      "CREATE TABLE notes(id INTEGER PRIMARY KEY, title TEXT, body TEXT);" +
        "INSERT INTO notes VALUES (1, 'first', NULL), (2, 'second', 'it''s here');",
    );
    const scenario = daemonScenario();
    scenario.commands.list_sites = ok({ sites: [daemonSite("notes", { path: project })] });
    await openWithDaemon(scenario);

    await page.locator(".nav-item", { hasText: "Database" }).click();
    await expect(page.locator(".conn.active")).toContainText("notes");
    await page.locator(".tables button", { hasText: "notes" }).click();
    const row = (n: number) =>
      page.locator(`.grid [role="row"][data-row="${n}"] [role="gridcell"]`);
    await expect(page.locator('.grid [role="row"][data-row]')).toHaveCount(2);
    await expect(page.locator(".grid-meta")).toContainText("2 rows · ");
    await expect(page.locator(".grid-meta .hint")).toHaveText(
      "· double-click a cell or press Enter to edit",
    );

    await row(1).nth(1).dblclick();
    await page.getByLabel("Cell value").fill("second, edited – ✓");
    await page.getByLabel("Cell value").press("Enter");
    await expect(page.locator(".toast")).toHaveText("Updated title");
    await expect(row(1).nth(1)).toHaveText("second, edited – ✓");

    // a NULL cell opened and left unchanged stays NULL
    await row(0).nth(2).dblclick();
    await page.getByLabel("Cell value").blur();
    await expect(page.getByLabel("Cell value")).toHaveCount(0);

    expect(sqlite(file, "SELECT id, title, quote(body) FROM notes ORDER BY id")).toBe(
      "1|first|NULL\n2|second, edited – ✓|'it''s here'\n",
    );
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
