// Every key hint of the page names the command key of the platform the page
// runs on: ⌘ on macOS, Ctrl on Linux.
import { usersDatabase } from "./fixtures/database";
import { expect, scenario, test } from "./harness";

const PLATFORMS = [
  { name: "macOS", platform: "MacIntel", k: "⌘K", comma: "⌘,", f: "⌘F", run: "⌘⏎", cap: "⌘" },
  {
    name: "Linux",
    platform: "Linux x86_64",
    k: "Ctrl+K",
    comma: "Ctrl+,",
    f: "Ctrl+F",
    run: "Ctrl+⏎",
    cap: "Ctrl",
  },
];

for (const p of PLATFORMS) {
  test.describe(`on ${p.name}`, () => {
    test.use({ platform: p.platform });

    test("the shell, the filter and the palette name its keys", async ({ page, open }) => {
      await open();
      await expect(page.locator(".toolbar .btn.icon", { hasText: "⚙" })).toHaveAttribute(
        "title",
        `Settings (${p.comma})`,
      );
      await expect(page.locator(".site-filter input")).toHaveAttribute(
        "placeholder",
        `Filter by name, path, driver or PHP…   /  or  ${p.f}`,
      );
      const go = page.locator(".head-actions .btn").first();
      await expect(go).toHaveText(`${p.k} Go to site`);
      await expect(go).toHaveAttribute("title", `Go to a site (${p.k})`);

      await go.click();
      const palette = page.getByRole("dialog", { name: "Go to site" });
      await expect(palette.locator(".hint").nth(2)).toHaveText(`${p.cap}↵ browser`);
      await palette.getByLabel("Search").fill("> settings");
      await expect(palette.locator(".row .sub")).toHaveText(p.comma);
    });

    test("the database editor names its run keys", async ({ page, open }) => {
      await open(scenario(), usersDatabase());
      await page.locator(".nav-item", { hasText: "Database" }).click();
      await expect(page.locator(".sql-editor textarea")).toHaveAttribute(
        "placeholder",
        `select * from users limit 100   —   ${p.run} to run`,
      );
      await expect(page.locator(".buttons button")).toHaveText([`Run ${p.run}`]);
      await expect(page.locator(".main .hint")).toHaveText(
        `Pick a table on the left, or write a query and press ${p.run}.`,
      );
    });
  });
}
