// The Tools view against the scripted native side.
import type { Page } from "@playwright/test";
import { toolsFixture } from "./fixtures/tools";
import { expect, scenario, test } from "./harness";
import { quietToast, toast } from "./toast";

async function showTools(page: Page) {
  await page.locator(".sidebar .nav-item", { hasText: "Tools" }).click();
  await expect(page.locator("main h1")).toHaveText("Tools");
}

test("the Xdebug switch is busy while it runs and shows the new state", async ({ page, open }) => {
  const native = await open(
    scenario(),
    toolsFixture({
      xdebug: {
        enabled: false,
        port: 9010,
        builds: [
          { version: "8.3", availability: "ready", ready: true },
          { version: "8.4", availability: "needs a registered build", ready: false },
        ],
      },
    }),
  );
  await showTools(page);
  const toggle = page.getByRole("switch", { name: "Toggle Xdebug" });
  await expect(toggle).toHaveAttribute("aria-checked", "false");
  await expect(page.getByText("your editor listens on DBGp port 9010")).toBeVisible();
  await expect(page.getByText("listener at port 9010.")).toBeVisible();
  await expect(page.locator(".build .build-name")).toHaveText(["php@8.3", "php@8.4"]);
  await expect(page.locator(".build .availability").first()).toHaveClass(/ready/);
  await expect(page.locator(".build .availability").nth(1)).not.toHaveClass(/ready/);

  await native.override("debug_set", { hold: true });
  await toggle.click();
  await expect(toggle).toBeDisabled();
  await native.release("debug_set");
  await expect(toast(page)).toHaveText("Xdebug enabled");
  await expect(toggle).toHaveAttribute("aria-checked", "true");
  await expect(toggle).toBeEnabled();
  await quietToast(page);
  await toggle.click();
  await expect(toast(page)).toHaveText("Xdebug disabled");
  expect((await native.calls("debug_set")).map((c) => c.args)).toEqual([
    { enable: true },
    { enable: false },
  ]);
});

test("switching an endpoint to PostgreSQL resets its defaults and keeps a typed password; a failure shows in the red box", async ({
  page,
  open,
}) => {
  const native = await open(
    scenario(),
    toolsFixture({ xdebug: { enabled: false, port: 9003, builds: [] } }),
  );
  await showTools(page);
  await expect(page.getByText("No PHP builds installed yet.")).toBeVisible();
  const source = page.getByRole("group", { name: "Source" });
  const target = page.getByRole("group", { name: "Target" });
  await expect(source.getByLabel("Host")).toHaveValue("127.0.0.1");
  await expect(source.getByLabel("Port")).toHaveValue("3306");
  await expect(source.getByLabel("User")).toHaveValue("root");
  await expect(target.getByLabel("Type")).toHaveValue("sqlite");
  await expect(target.getByLabel("File path (created if missing)")).toBeVisible();
  await expect(target.getByLabel("Host")).toHaveCount(0);

  await source.getByLabel("Password").fill("s3cret");
  await source.getByLabel("Host").fill("db.internal");
  await source.getByLabel("Type").selectOption("postgres");
  await expect(source.getByLabel("Port")).toHaveValue("5432");
  await expect(source.getByLabel("User")).toHaveValue("pelto");
  await expect(source.getByLabel("Host")).toHaveValue("127.0.0.1");
  await expect(source.getByLabel("Password")).toHaveValue("s3cret");
  await source.getByLabel("Database").fill("shop");
  await target.getByLabel("File path (created if missing)").fill("/tmp/shop.sqlite");

  await native.override("db_convert", {
    error: "connect failed:\nFATAL: password authentication failed",
  });
  await page.getByRole("button", { name: "Convert", exact: true }).click();
  const card = page.getByRole("region", { name: "Convert database" });
  const box = card.locator(".outcome.err");
  await expect(box).toBeVisible();
  expect(await box.innerText()).toBe("connect failed:\nFATAL: password authentication failed");
  await expect(card.locator(".outcome.ok")).toHaveCount(0);
  await expect(
    page.getByRole("region", { name: "Migrate MySQL from Herd" }).locator(".outcome"),
  ).toHaveCount(0);
  expect((await native.calls("db_convert")).map((c) => c.args)).toEqual([
    {
      source: {
        kind: "postgres",
        host: "127.0.0.1",
        port: 5432,
        user: "pelto",
        password: "s3cret",
        database: "shop",
        path: "",
      },
      target: {
        kind: "sqlite",
        host: "127.0.0.1",
        port: 3306,
        user: "root",
        password: "",
        database: "",
        path: "/tmp/shop.sqlite",
      },
    },
  ]);

  // The migration card reports in its own green box; the port goes as a number.
  await quietToast(page);
  await page.getByRole("button", { name: "Migrate databases" }).click();
  await expect(toast(page)).toHaveText("MySQL migration complete");
  await expect(
    page.getByRole("region", { name: "Migrate MySQL from Herd" }).locator(".outcome.ok"),
  ).toHaveText("migrated 3 databases from 127.0.0.1");
  expect((await native.calls("mysql_migrate")).map((c) => c.args)).toEqual([
    { host: "127.0.0.1", port: 3306, user: "root", password: "" },
  ]);
  await expect(box).toBeVisible();
});
