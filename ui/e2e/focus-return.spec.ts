// Where the keyboard focus goes when what held it goes away: every overlay,
// closed every way it closes, gives it back to the control that opened it; a
// palette action that shows another view gives it to that view's heading;
// and Escape in the Sites filter leaves it on the Sites heading, never on the
// page's body (from where the next Tab would reach the toolbar's Stop).
import type { Locator, Page } from "@playwright/test";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { mail, mailFixture } from "./fixtures/mail";
import { expect, scenario, test } from "./harness";

test.use({ platform: "Linux x86_64" });

const toolbarSettings = (page: Page) =>
  page.locator(".toolbar").getByRole("button", { name: "Settings" });
const newSite = (page: Page) => page.getByRole("button", { name: "+ New site" });
const about = (page: Page) => page.locator(".nav-item", { hasText: "About" });
const goToSite = (page: Page) => page.locator(".page-head").getByRole("button", { name: /Go to/ });
const sidebarMail = (page: Page) => page.locator(".nav-item", { hasText: "Mail" });
const heading = (page: Page) => page.locator("[data-view-heading]");
const dialog = (page: Page, name: string) => page.getByRole("dialog", { name });
const search = (page: Page) => dialog(page, "Go to site").getByLabel("Search");

/** Focuses `opener` and presses `key` there: the overlay opens from it by keyboard. */
const from =
  (opener: (page: Page) => Locator, key = "Enter") =>
  async (page: Page) => {
    await opener(page).focus();
    await page.keyboard.press(key);
  };

const press = (key: string) => (page: Page) => page.keyboard.press(key);
const click = (name: string) => (page: Page, box: Locator) =>
  box.getByRole("button", { name, exact: true }).click();
const backdrop = (page: Page) => page.mouse.click(5, 5);

async function createSite(page: Page, box: Locator) {
  await box.getByPlaceholder("my-project").fill("shop2");
  await box.getByRole("button", { name: "Create site" }).click();
  await expect(page.locator(".toast")).toHaveText("Created shop2.test");
}

interface Case {
  overlay: string;
  /** What opens it. */
  by: string;
  open: (page: Page) => Promise<void>;
  way: string;
  close: (page: Page, box: Locator) => Promise<void>;
  /** Where the focus must be once the overlay is gone. */
  back: (page: Page) => Locator;
}

const CASES: Case[] = [
  ...(
    [
      ["Escape", press("Escape")],
      ["Cancel", click("Cancel")],
      ["the backdrop", backdrop],
    ] as const
  ).map(([way, close]) => ({
    overlay: "Settings",
    by: "Enter on the toolbar's button",
    open: from(toolbarSettings),
    way,
    close,
    back: toolbarSettings,
  })),
  {
    overlay: "Settings",
    by: "Ctrl+, in the sidebar",
    open: from(sidebarMail, "Control+,"),
    way: "Escape",
    close: press("Escape"),
    back: sidebarMail,
  },
  ...(
    [
      ["Cancel", click("Cancel")],
      ["the backdrop", backdrop],
      ["creating a site", createSite],
    ] as const
  ).map(([way, close]) => ({
    overlay: "Create a new site",
    by: "Enter on + New site",
    open: from(newSite),
    way,
    close,
    back: newSite,
  })),
  ...(
    [
      ["Escape", press("Escape")],
      ["Close", click("Close")],
      ["the backdrop", backdrop],
    ] as const
  ).map(([way, close]) => ({
    overlay: "About Pelto",
    by: "Enter in the sidebar",
    open: from(about),
    way,
    close,
    back: about,
  })),
  ...(
    [
      ["Escape", press("Escape")],
      ["Ctrl+K", press("Control+k")],
      ["the backdrop", backdrop],
    ] as const
  ).map(([way, close]) => ({
    overlay: "Go to site",
    by: "Enter on the head's button",
    open: from(goToSite),
    way,
    close,
    back: goToSite,
  })),
  {
    overlay: "Go to site",
    by: "Ctrl+K in the sidebar",
    open: from(sidebarMail, "Control+k"),
    way: "Escape",
    close: press("Escape"),
    back: sidebarMail,
  },
  {
    // opened with nothing focused: the view's heading takes it
    overlay: "Go to site",
    by: "Ctrl+K with nothing focused",
    open: async (page) => {
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await page.keyboard.press("Control+k");
    },
    way: "Escape",
    close: press("Escape"),
    back: heading,
  },
  {
    overlay: "Go to site",
    by: "Enter on the head's button",
    open: from(goToSite),
    way: "focusing a site",
    close: async (page) => {
      await search(page).fill("blog");
      await search(page).press("Enter");
      await expect(page.locator(".focus-chip")).toContainText("blog.test");
    },
    back: goToSite,
  },
  {
    overlay: "Go to site",
    by: "Enter on the head's button",
    open: from(goToSite),
    way: "a site's action",
    close: async (page) => {
      await search(page).fill("blog");
      await search(page).press("Tab");
      await search(page).fill("https");
      await expect(dialog(page, "Go to site").locator(".row .title")).toHaveText(["Turn HTTPS on"]);
      await search(page).press("Enter");
      await expect(page.locator(".toast")).toHaveText("Secured blog.test");
    },
    back: goToSite,
  },
  {
    overlay: "Go to site",
    by: "Enter on the head's button",
    open: from(goToSite),
    way: "a command that opens Settings, then Escape there",
    close: async (page) => {
      await search(page).fill(">settings");
      await search(page).press("Enter");
      await expect(dialog(page, "Settings")).toBeVisible();
      await page.keyboard.press("Escape");
      await expect(dialog(page, "Settings")).toHaveCount(0);
    },
    back: goToSite,
  },
];

for (const c of CASES) {
  test(`${c.overlay}, opened by ${c.by}, closed by ${c.way}: the focus goes back`, async ({
    page,
    open,
  }) => {
    await open(scenario(), dialogsFixture({ settings: SETTINGS }));
    await expect(page.locator(".status-pill")).toHaveText("Running");
    await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
    const want = c.back(page);
    await c.open(page);
    const box = dialog(page, c.overlay);
    await expect(box).toBeVisible();
    await expect.poll(() => box.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await c.close(page, box);
    await expect(box).toHaveCount(0);
    await expect(want).toBeFocused();
    await expect(page.locator(".app")).not.toHaveAttribute("inert");
  });
}

test("a palette command that shows another view leaves the focus on its heading", async ({
  page,
  open,
}) => {
  await open(scenario(), mailFixture({ mails: [mail(1, "Order confirmation #2", {})] }));
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await from(goToSite)(page);
  await search(page).fill(">go to mail");
  await search(page).press("Enter");
  await expect(dialog(page, "Go to site")).toHaveCount(0);
  await expect(heading(page)).toHaveText("Mail");
  await expect(heading(page)).toBeFocused();
  // the next Tab goes on into the view, not to the toolbar
  await page.keyboard.press("Tab");
  expect(await page.evaluate(() => !!document.activeElement?.closest("main"))).toBe(true);
});

test("Escape in the Sites filter empties it and leaves the focus on the Sites heading", async ({
  page,
  open,
}) => {
  await open();
  const filter = page.getByPlaceholder(/Filter by name/);
  await filter.fill("blog");
  await expect(page.locator("table.sites tbody tr")).toHaveCount(1);
  await filter.press("Escape");
  await expect(filter).toHaveValue("");
  await expect(heading(page)).toHaveText("Sites");
  await expect(heading(page)).toBeFocused();
  await page.keyboard.press("Tab");
  await expect(goToSite(page)).toBeFocused();
});

test("Escape on the focus chip's × ends focus mode with the focus in the filter", async ({
  page,
  open,
}) => {
  await open();
  await expect(page.locator(".status-pill")).toHaveText("Running");
  await from(goToSite)(page);
  await search(page).fill("blog");
  await search(page).press("Enter");
  const chipX = page.getByRole("button", { name: "Show all sites" });
  await chipX.focus();
  await page.keyboard.press("Escape");
  await expect(page.locator(".focus-chip")).toHaveCount(0);
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
  await expect(page.getByPlaceholder(/Filter by name/)).toBeFocused();
});
