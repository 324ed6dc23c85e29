// What a screen reader is told: the palette's field is a combobox whose
// active descendant is the highlighted row, the shown view and every chosen
// item carry aria-current, aria-pressed or aria-selected, and controls
// repeated on every row are named for their row.
import type { Page } from "@playwright/test";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { logsFixture } from "./fixtures/logs";
import { mail, mailFixture } from "./fixtures/mail";
import { runtimesFixture } from "./fixtures/runtimes";
import { SERVICES, servicesFixture } from "./fixtures/services";
import { usersDatabase } from "./fixtures/database";
import { expect, scenario, test } from "./harness";

const sidebar = (page: Page) => page.getByRole("navigation", { name: "Views" });
const go = (page: Page, label: string) =>
  sidebar(page).getByRole("button", { name: label, exact: true }).click();

test("the palette's field is a combobox naming the highlighted option", async ({ page, open }) => {
  await open();
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Go to site" });
  const field = dialog.getByRole("combobox", { name: "Search" });
  await expect(field).toBeFocused();
  await field.fill(">");
  const list = dialog.getByRole("listbox");
  await expect(list).toHaveAttribute("id", (await field.getAttribute("aria-controls"))!);
  const options = list.getByRole("option");
  await expect(options.first()).toHaveText(/Go to Sites/);
  await expect(field).toHaveAttribute("aria-expanded", "true");

  const active = async () => {
    const id = await field.getAttribute("aria-activedescendant");
    return page.locator(`[id="${id}"]`);
  };
  const selected = dialog.getByRole("option", { selected: true });
  await expect(selected).toHaveCount(1);
  expect(await (await active()).textContent()).toBe(await selected.textContent());
  await expect(selected).toHaveText(/Go to Sites/);

  for (const [key, want] of [
    ["ArrowDown", /Go to Services/],
    ["ArrowDown", /Go to Mail/],
    ["ArrowUp", /Go to Services/],
  ] as const) {
    await field.press(key);
    await expect(selected).toHaveText(want);
    await expect(await active()).toHaveText(want);
    await expect(await active()).toHaveAttribute("aria-selected", "true");
  }
  // the rows are reached through the field, not by Tab
  await expect(options.first()).toHaveAttribute("tabindex", "-1");

  await field.fill("> nothing matches this");
  await expect(options).toHaveCount(0);
  await expect(field).not.toHaveAttribute("aria-activedescendant");
  await expect(field).toHaveAttribute("aria-expanded", "false");
});

test("the shown view, and what is chosen in each view and dialog, is marked", async ({
  page,
  open,
}) => {
  await open(
    scenario(),
    dialogsFixture({ settings: SETTINGS }),
    mailFixture({ mails: [mail(2, "Welcome", { text: "hi" }), mail(1, "Receipt", { text: "x" })] }),
    logsFixture({
      sources: [
        { name: "laravel.log", path: "/s/shop/storage/logs/laravel.log", kind: "laravel" },
        { name: "nginx", path: "/var/log/nginx.log", kind: "service" },
      ],
      entries: {
        "/var/log/nginx.log": [
          {
            level: "error",
            datetime: "2026-12-17 10:00:00",
            message: "upstream gone",
          },
          { level: "info", datetime: "2026-12-17 10:00:01", message: "started" },
        ],
      },
    }),
    usersDatabase([
      ["1", "ann", null],
      ["2", "bob", "hi"],
    ]),
  );
  // the sidebar names its views without their glyphs, and marks the shown one
  await expect(sidebar(page).getByRole("button")).toHaveText([
    /Sites/,
    /Services/,
    /Mail/,
    /PHP/,
    /Node/,
    /Tunnels/,
    /Requests/,
    /Webhooks/,
    /Database/,
    /Tools/,
    /Logs/,
    /Doctor/,
    /About/,
  ]);
  const current = sidebar(page).locator('[aria-current="page"]');
  await expect(current).toHaveCount(1);
  await expect(current).toHaveAccessibleName("Sites");
  await go(page, "Mail");
  await expect(current).toHaveAccessibleName("Mail");

  // Mail: the open message
  const messages = page.getByRole("list", { name: "Messages" }).getByRole("button");
  await expect(messages.locator("[aria-current]")).toHaveCount(0);
  await messages.nth(1).click();
  await expect(
    page.getByRole("list", { name: "Messages" }).locator('[aria-current="true"]'),
  ).toHaveText(/Receipt/);

  // Logs: the source and the entry
  await go(page, "Logs");
  const sources = page.getByRole("navigation", { name: "Log sources" });
  await expect(sources.locator('[aria-current="true"]')).toHaveAccessibleName(/laravel\.log$/);
  await sources.getByRole("button", { name: "nginx" }).click();
  await expect(sources.locator('[aria-current="true"]')).toHaveAccessibleName(/nginx$/);
  await page.getByRole("row", { name: /upstream gone/ }).click();
  await expect(page.locator('tr[aria-current="true"]')).toHaveText(/upstream gone/);

  // Database: the connection, the table, Data or Schema; its two navs are told apart
  await go(page, "Database");
  await expect(page.getByRole("navigation")).toHaveCount(2);
  const tables = page.getByRole("navigation", { name: "Tables" });
  await expect(page.locator('.connections [aria-current="true"]')).toHaveText(/shop_db/);
  await tables.getByRole("button", { name: "users" }).click();
  await expect(tables.locator('[aria-current="true"]')).toHaveAccessibleName("users");
  const data = page.getByRole("button", { name: "Data", exact: true });
  const schema = page.getByRole("button", { name: "Schema", exact: true });
  await expect(data).toHaveAttribute("aria-pressed", "true");
  await expect(schema).toHaveAttribute("aria-pressed", "false");
  await schema.click();
  await expect(schema).toHaveAttribute("aria-pressed", "true");
  await expect(data).toHaveAttribute("aria-pressed", "false");

  // New site: the kind and the starter kit
  await go(page, "Sites");
  await page.getByRole("button", { name: "+ New site" }).click();
  const box = page.getByRole("dialog", { name: "Create a new site" });
  const pressed = box.locator('[aria-pressed="true"]');
  await expect(pressed).toHaveCount(2);
  await box.getByRole("button", { name: /Static/ }).click();
  await expect(pressed).toHaveCount(1);
  await expect(pressed).toHaveText(/Static/);
  await box.getByRole("button", { name: "Cancel" }).click();

  // Settings: the page shown
  await page.keyboard.press("Control+,");
  const settings = page.getByRole("dialog", { name: "Settings" });
  const pages = settings.getByRole("navigation", { name: "Settings pages" });
  await expect(pages.locator('[aria-current="page"]')).toHaveAccessibleName("General");
  await pages.getByRole("button", { name: "Mail" }).click();
  await expect(pages.locator('[aria-current="page"]')).toHaveAccessibleName("Mail");
});

test("controls repeated on every row are named for their row", async ({ page, open }) => {
  await open(
    scenario(),
    servicesFixture(SERVICES),
    runtimesFixture({
      php: [
        { major: "8.4", installed: true },
        { major: "8.3", installed: false },
      ],
      node: [{ major: "22", installed: true, version: "22.1.0" }],
    }),
  );
  for (const name of ["PHP version of blog", "Node version of blog", "PHP version of shop"]) {
    await expect(page.getByRole("combobox", { name, exact: true })).toBeVisible();
  }
  await expect(
    page.getByRole("switch", { name: "Toggle HTTPS for docs", exact: true }),
  ).toBeVisible();
  await expect(
    page.getByRole("group", { name: "grafana", exact: true }).getByRole("button"),
  ).toHaveText(["↗", "🌍", "↻", "⏹"]);

  await go(page, "Services");
  for (const name of ["Install MySQL", "Restart Redis", "Stop Redis", "Start PostgreSQL"]) {
    await expect(page.getByRole("button", { name, exact: true })).toBeVisible();
  }
  await go(page, "PHP");
  await expect(page.getByRole("button", { name: "Update PHP 8.4", exact: true })).toBeVisible();
  await expect(page.getByRole("button", { name: "Install PHP 8.3", exact: true })).toBeVisible();
  await expect(page.getByRole("columnheader", { name: "Action" })).toBeAttached();
  await go(page, "Node");
  await expect(page.getByRole("button", { name: "Update Node 22", exact: true })).toBeVisible();
});
