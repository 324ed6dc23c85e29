// The Services view against the scripted native side.
import type { Page } from "@playwright/test";
import { SERVICES, servicesFixture } from "./fixtures/services";
import { expect, scenario, test } from "./harness";
import { quietToast, toast } from "./toast";

async function showServices(page: Page) {
  await page.locator(".sidebar .nav-item", { hasText: "Services" }).click();
  await expect(page.locator("main h1")).toHaveText("Services");
}

test("a service is installed and started, and its connection details copied", async ({
  page,
  context,
  open,
}) => {
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  const native = await open(scenario(), servicesFixture(SERVICES));
  await showServices(page);
  const mysql = page.locator('[data-service="mysql"]');
  await expect(page.locator(".group-label")).toHaveText(["Databases", "Caches"]);
  await expect(page.locator(".group").first().locator(".name")).toHaveText([
    "MySQL",
    "PostgreSQL▸",
  ]);
  await expect(mysql.locator(".sub")).toHaveText("8.4.3");

  await native.override("service_install", { hold: true });
  await mysql.getByRole("button", { name: "Install" }).click();
  await expect(mysql.getByRole("button", { name: "Installing…" })).toBeDisabled();
  await native.release("service_install");
  await expect(toast(page)).toHaveText("MySQL installed");
  await expect(mysql.locator(".sub")).toHaveText("8.4.3 · Port 3306");

  await quietToast(page);
  await mysql.getByRole("button", { name: "Start" }).click();
  await expect(toast(page)).toHaveText("MySQL started");
  await expect(mysql.locator(".buttons button")).toHaveText(["Restart", "Stop"]);
  await expect(mysql.locator(".dot")).toHaveClass(/on/);
  expect((await native.calls("service_start")).map((c) => c.args)).toEqual([{ key: "mysql" }]);

  // The details: URI, host and username to copy, and the port.
  await mysql.locator(".head").click();
  await expect(mysql.locator(".detail .key")).toHaveText([
    "Connection URI",
    "Host",
    "Username",
    "Port",
  ]);
  await expect(mysql.getByLabel("Port")).toHaveValue("3306");
  await quietToast(page);
  await mysql.getByRole("button", { name: "Copy Connection URI" }).click();
  await expect(toast(page)).toHaveText("copied to clipboard");
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    "mysql://root@127.0.0.1:3306",
  );

  await quietToast(page);
  await page.getByRole("button", { name: "Copy .env" }).click();
  await expect(toast(page)).toHaveText(".env snippet copied");
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(SERVICES.snippet);
  expect((await native.calls("env_snippet")).map((c) => c.args)).toEqual([{ site: null }]);
});

test("a port out of range sends nothing; a fraction comes back with the refusal", async ({
  page,
  open,
}) => {
  const native = await open(scenario(), servicesFixture(SERVICES));
  await showServices(page);
  const pg = page.locator('[data-service="postgres"]');
  await pg.locator(".head").click();
  const port = pg.getByLabel("Port");
  await expect(port).toHaveValue("5432");

  for (const typed of ["70000", "65536", "0", ""]) {
    await quietToast(page);
    await port.fill(typed);
    await pg.getByRole("button", { name: "Save" }).click();
    await expect(toast(page)).toHaveText("invalid port");
  }
  expect(await native.calls("service_set_port")).toEqual([]);

  await quietToast(page);
  await port.fill("5432.5");
  await pg.getByRole("button", { name: "Save" }).click();
  const refusal =
    "invalid args `port` for command `service_set_port`: invalid type: floating point `5432.5`, expected u16";
  await expect(toast(page)).toHaveText(refusal);
  expect(await native.takeArgumentErrors()).toEqual([refusal]);

  await quietToast(page);
  await port.fill("65535");
  await pg.getByRole("button", { name: "Save" }).click();
  await expect(toast(page)).toHaveText("PostgreSQL now listens on port 65535");
  await expect(pg.locator(".sub")).toHaveText("17.2 · Port 65535");
  expect((await native.calls("service_set_port")).map((c) => c.args)).toEqual([
    { key: "postgres", port: 5432.5 },
    { key: "postgres", port: 65535 },
  ]);
});
