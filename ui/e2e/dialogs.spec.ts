// The Settings, New site and About dialogs against the scripted native side.
import type { Page } from "@playwright/test";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { expect, scenario, test, type Native } from "./harness";

// The key hints as macOS shows them; key-labels.spec.ts has the Linux ones.
test.use({ platform: "MacIntel" });

const settingsView = SETTINGS;

const dialog = (page: Page, name: string) => page.getByRole("dialog", { name });
const toast = (page: Page) => page.locator(".toast");

const withDialogs = () => [scenario(), dialogsFixture({ settings: settingsView })] as const;

async function openSettings(page: Page) {
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await page.getByTitle("Settings (⌘,)").click();
  return dialog(page, "Settings");
}

const sent = async (native: Native) =>
  (await native.calls())
    .filter((c) => ["update_settings", "park_dir", "unpark_dir"].includes(c.cmd))
    .map((c) => [c.cmd, c.args]);

test("Settings saves the patch, then parks, then unparks, and says so", async ({ page, open }) => {
  const native = await open(...withDialogs());
  const settings = await openSettings(page);
  await expect(settings.locator(".snav-item.active")).toHaveText(/General/);
  await expect(settings.locator(".folder code")).toHaveText(["~/Code", "~/Old"]);
  await expect(settings.getByRole("combobox").first().locator("option")).toHaveText([
    "7.4",
    "8.3",
    "8.2",
  ]);

  // Cancel keeps the edit for the next opening; nothing is sent.
  await settings.locator("input.tld").fill("dev");
  await expect(settings).toContainText("<name>.dev");
  await settings.getByRole("button", { name: "Cancel" }).click();
  await expect(settings).toHaveCount(0);
  await page.getByTitle("Settings (⌘,)").click();
  await expect(settings.locator("input.tld")).toHaveValue("dev");
  expect(await sent(native)).toEqual([]);
  expect(await native.calls("get_settings")).toHaveLength(1);

  await settings.getByTitle("Remove").nth(1).click();
  await native.override("plugin:dialog|open", { value: "/Users/ann/New" });
  await settings.getByRole("button", { name: "+ Add path" }).click();
  await expect(settings.locator(".folder code")).toHaveText(["~/Code", "~/New"]);
  await settings.getByRole("button", { name: /Mail/ }).click();
  await settings.getByLabel("Toggle mail-catcher").click();
  await settings.locator("input.port").fill("");
  await settings.getByRole("button", { name: "Save" }).click();
  await expect(toast(page)).toHaveText("settings saved");
  await expect(settings).toHaveCount(0);
  expect(await sent(native)).toEqual([
    [
      "update_settings",
      {
        patch: {
          tld: "dev",
          default_php: "7.4",
          auto_start: false,
          mail_enabled: false,
          mail_port: null,
        },
      },
    ],
    ["park_dir", { path: "/Users/ann/New" }],
    ["unpark_dir", { path: "/Users/ann/Old" }],
  ]);
  expect((await native.calls("plugin:dialog|open"))[0].args).toEqual({
    options: { directory: true, multiple: false, title: "Choose a directory to park" },
  });
});

test("a failing park keeps Settings open, and the next save parks only what is left", async ({
  page,
  open,
}) => {
  const native = await open(...withDialogs());
  const settings = await openSettings(page);
  await native.override("plugin:dialog|open", { value: "/srv/a" });
  await settings.getByRole("button", { name: "+ Add path" }).click();
  await native.override("plugin:dialog|open", { value: "/srv/b" });
  await settings.getByRole("button", { name: "+ Add path" }).click();
  // Adding a folder already listed leaves the list as it is.
  await settings.getByRole("button", { name: "+ Add path" }).click();
  await expect(settings.locator(".folder code")).toHaveText([
    "~/Code",
    "~/Old",
    "/srv/a",
    "/srv/b",
  ]);

  await native.override("park_dir", { hold: true });
  await settings.getByRole("button", { name: "Save" }).click();
  await expect(settings.getByRole("button", { name: "Saving…" })).toBeDisabled();
  // The first park succeeds; the second is held again in the same turn.
  await page.evaluate(() => {
    const n = (window as any).__native;
    n.release("park_dir");
    n.override("park_dir", { hold: true });
  });
  await expect.poll(async () => (await native.calls("park_dir")).length).toBe(2);
  await native.release("park_dir", "cannot park /srv/b: no such folder");
  await expect(toast(page)).toHaveText("cannot park /srv/b: no such folder");
  await expect(settings).toBeVisible();
  await expect(settings.getByRole("button", { name: "Save" })).toBeEnabled();

  await settings.getByRole("button", { name: "Save" }).click();
  await expect(toast(page)).toHaveText("settings saved");
  expect((await native.calls("park_dir")).map((c) => c.args.path)).toEqual([
    "/srv/a",
    "/srv/b",
    "/srv/b",
  ]);
});

test("a failing settings read shows its text and is tried again at the next opening", async ({
  page,
  open,
}) => {
  const native = await open(...withDialogs());
  await native.override("get_settings", { error: "daemon says no" });
  await page.keyboard.press("Control+,");
  await expect(toast(page)).toHaveText("daemon says no");
  await expect(dialog(page, "Settings")).toHaveCount(0);
  await page.waitForTimeout(300);
  expect(await native.calls("get_settings")).toHaveLength(1);
  await page.keyboard.press("Escape");
  await native.override("get_settings", null);
  await page.keyboard.press("Control+,");
  await expect(dialog(page, "Settings")).toBeVisible();
  expect(await native.calls("get_settings")).toHaveLength(2);
});

test("New site checks its input, creates, and keeps its choices", async ({ page, open }) => {
  const native = await open(...withDialogs());
  await page.getByRole("button", { name: "+ New site" }).click();
  const box = dialog(page, "Create a new site");
  await expect(box.locator(".kind.on")).toContainText("Laravel");
  await expect(box.locator(".kind").first()).toContainText("Fresh app via `laravel new`");
  await expect(box.getByLabel("PHP version")).toHaveValue("8.3");

  await box.getByRole("button", { name: "Custom" }).click();
  await box.getByPlaceholder("my-project").fill("  shop ");
  await box.getByRole("button", { name: "Create site" }).click();
  await expect(toast(page)).toHaveText("Enter a community starter-kit repo (vendor/package)");
  expect(await native.calls("create_site")).toEqual([]);

  // Escape leaves the dialog open.
  await page.keyboard.press("Escape");
  await expect(box).toBeVisible();

  await box.getByPlaceholder("vendor/package, e.g. acme/starter-kit").fill("  acme/kit ");
  await box.getByLabel("toggle git").click();
  await box.getByRole("button", { name: "Create site" }).click();
  await expect(toast(page)).toHaveText("Created shop.test");
  await expect(box).toHaveCount(0);
  expect((await native.calls("create_site")).map((c) => c.args)).toEqual([
    { name: "shop", parent: "~/Code", kind: "acme/kit", php: "8.3", initGit: true },
  ]);

  await page.getByRole("button", { name: "+ New site" }).click();
  await expect(box.getByPlaceholder("my-project")).toHaveValue("");
  await expect(box.getByLabel("toggle git")).not.toHaveClass(/on/);
  await expect(box.locator(".starter.on")).toHaveText("Custom");
  // A click on the backdrop closes it and the shell reads its state again.
  const before = (await native.calls("list_sites")).length;
  await page.mouse.click(5, 5);
  await expect(box).toHaveCount(0);
  await expect.poll(async () => (await native.calls("list_sites")).length).toBeGreaterThan(before);
});

test("New site links an existing folder with no name", async ({ page, open }) => {
  const native = await open(...withDialogs());
  await native.override("plugin:dialog|open", { value: "/Users/ann/blog" });
  await page.getByRole("button", { name: "+ New site" }).click();
  const box = dialog(page, "Create a new site");
  await box.getByRole("button", { name: /Link existing/ }).click();
  await box.getByRole("button", { name: "Choose folder…" }).click();
  await expect(toast(page)).toHaveText("Linked /Users/ann/blog");
  expect((await native.calls("link_dir")).map((c) => c.args)).toEqual([
    { path: "/Users/ann/blog", name: null },
  ]);
  expect((await native.calls("plugin:dialog|open"))[0].args).toEqual({
    options: { directory: true, multiple: false, title: "Choose an existing project" },
  });
});

test("About shows the version once read", async ({ page, open }) => {
  const native = await open(...withDialogs());
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await expect.poll(async () => (await native.calls("plugin:app|version")).length).toBe(1);
  await native.override("plugin:app|version", { hold: true });
  await page.locator(".nav-item", { hasText: "About" }).click();
  const box = dialog(page, "About Pelto");
  await expect(box).toContainText("Sivro Pelto");
  await expect(box).toContainText("Version …");
  await native.release("plugin:app|version");
  await expect(box).toContainText("Version 1.12.4");
  await page.keyboard.press("Escape");
  await expect(box).toHaveCount(0);
});
