// The palette over the real command layer: a fuzzy query finds a site and
// its action reaches the daemon.
import { daemonScenario, expect, ok, test } from "./harness";

test("the palette finds a site by a fuzzy query and its action reaches the daemon", async ({
  page,
  openWithDaemon,
}) => {
  const scenario = daemonScenario();
  scenario.commands.secure = ok({ message: "Unsecured shop.test" });
  const daemon = await openWithDaemon(scenario);
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await page.keyboard.press("Control+k");
  const palette = page.getByRole("dialog", { name: "Go to site" });
  const search = palette.getByLabel("Search");
  await search.fill("shp");
  await expect(palette.locator(".row").first()).toContainText("shop.test");
  await search.press("Tab");
  await expect(palette.locator(".section")).toHaveText("Actions for shop.test");
  await search.fill("https");
  await expect(palette.locator(".row .title")).toHaveText(["Turn HTTPS off"]);
  await search.press("Enter");
  await expect(page.locator(".toast")).toHaveText("Unsecured shop.test");
  expect(daemon.requests()).toContain('{"cmd":"secure","name":"shop","enable":false}');
});
