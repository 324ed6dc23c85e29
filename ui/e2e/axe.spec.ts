// axe-core over every view and overlay, in both themes: nothing but colour
// contrast, which the palette's own colours decide, may be reported.
import { createRequire } from "node:module";
import type { Page } from "@playwright/test";
import { usersDatabase } from "./fixtures/database";
import { dialogsFixture, SETTINGS } from "./fixtures/dialogs";
import { doctorFixture } from "./fixtures/doctor";
import { logsFixture } from "./fixtures/logs";
import { mail, mailFixture } from "./fixtures/mail";
import { runtimesFixture } from "./fixtures/runtimes";
import { SERVICES, servicesFixture } from "./fixtures/services";
import { toolsFixture } from "./fixtures/tools";
import { trafficFixture } from "./fixtures/traffic";
import { expect, scenario, test } from "./harness";

const AXE = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
/** Decided by the palette's colours, not by the page's structure. */
const LEFT_TO_THE_PALETTE = new Set(["color-contrast"]);

const T0 = Date.UTC(2026, 11, 17, 9, 30, 0);
const request = (id: number, site: string, extra = {}) => ({
  id,
  time: "",
  epoch_ms: T0 + id * 1000,
  site,
  method: "GET",
  path: `/orders/${id}`,
  status: 200,
  duration_ms: 20,
  https: true,
  ...extra,
});
const detail = (id: number, host: string) => ({
  id,
  method: "POST",
  host,
  path: `/orders/${id}`,
  https: true,
  status: 200,
  headers: [["accept", "text/html"]],
  body: '{"a":1}',
  body_truncated: false,
});

const fixtures = () => [
  dialogsFixture({ settings: SETTINGS }),
  servicesFixture(SERVICES),
  mailFixture({
    mails: [mail(2, "Welcome", { text: "hello" }), mail(1, "Receipt", { html: "<p>x</p>" })],
  }),
  runtimesFixture({
    php: [
      { major: "8.4", installed: true },
      { major: "8.3", installed: false },
    ],
    node: [
      { major: "22", installed: true, version: "22.1.0" },
      { major: "20", installed: false },
    ],
  }),
  trafficFixture({
    requests: [request(2, "shop", { status: 500 }), request(1, "blog")],
    details: { "1": detail(1, "blog.test"), "2": detail(2, "shop.test") },
    chains: {
      "1": {
        queries: [{ epoch_ms: T0, sql: "select 1" }],
        emails: [],
        metrics: { duration_ms: 20, query_count: 1, email_count: 0 },
      },
    },
    hooks: [request(3, "stripe", { method: "POST", path: "/__pelto/hooks/stripe" })],
    hookDetails: { "3": detail(3, "shop.test") },
    tunnels: [
      {
        site: "blog.test",
        public_url: "https://blog.share.example",
        started_at_ms: T0,
        request_count: 1,
      },
    ],
    tunnelRequests: [
      { site: "blog.test", at_unix_ms: T0, method: "GET", path: "/", status: 200, duration_ms: 12 },
    ],
  }),
  usersDatabase([
    ["1", "ann", null],
    ["2", "bob", "hi"],
  ]),
  toolsFixture({
    xdebug: {
      enabled: false,
      port: 9003,
      builds: [{ version: "8.4", availability: "ready", ready: true }],
    },
  }),
  logsFixture({
    sources: [{ name: "nginx", path: "/var/log/nginx.log", kind: "service" }],
    entries: {
      "/var/log/nginx.log": [
        {
          level: "error",
          datetime: "2026-12-17 10:00:00",
          message: "upstream gone",
          context: "#0 trace",
        },
      ],
    },
  }),
  doctorFixture({
    diagnostics: [
      { check: "dnsmasq", status: "pass", detail: "resolves .test" },
      { check: "certificates", status: "warn", detail: "expires soon" },
    ],
  }),
];

/** The violations axe reports on the page as it is, less those left to the palette. */
async function violations(page: Page, state: string): Promise<string[]> {
  await page.waitForTimeout(300); // transitions and the first draws settle
  const found: { id: string; nodes: { target: string[] }[] }[] = await page.evaluate(async () => {
    const result = await (window as any).axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v: any) => ({
      id: v.id,
      nodes: v.nodes.map((n: any) => ({ target: n.target })),
    }));
  });
  return found
    .filter((v) => !LEFT_TO_THE_PALETTE.has(v.id))
    .map((v) => `${state}: ${v.id} at ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
}

const go = (page: Page, label: string) =>
  page
    .getByRole("navigation", { name: "Views" })
    .getByRole("button", { name: label, exact: true })
    .click();

/** Every view with something shown in it, then every overlay. */
const STATES: [string, (page: Page) => Promise<void>][] = [
  ["Sites", async () => {}],
  ["Services", (page) => go(page, "Services")],
  [
    "Services, a row opened",
    (page) =>
      page
        .getByRole("button", { name: /^Redis/ })
        .first()
        .click(),
  ],
  ["Mail", (page) => go(page, "Mail")],
  ["Mail, a text message", (page) => page.getByRole("button", { name: /Welcome/ }).click()],
  ["Mail, an HTML message", (page) => page.getByRole("button", { name: /Receipt/ }).click()],
  ["PHP", (page) => go(page, "PHP")],
  ["Node", (page) => go(page, "Node")],
  ["Tunnels", (page) => go(page, "Tunnels")],
  ["Requests", (page) => go(page, "Requests")],
  ["Requests, a row opened", (page) => page.getByRole("button", { name: /^Request #1/ }).click()],
  ["Webhooks", (page) => go(page, "Webhooks")],
  ["Webhooks, a hook opened", (page) => page.locator("tr", { hasText: "stripe" }).first().click()],
  ["Database", (page) => go(page, "Database")],
  [
    "Database, a table's rows",
    (page) => page.getByRole("button", { name: "users", exact: true }).click(),
  ],
  [
    "Database, a cell's editor",
    async (page) => {
      await page.getByRole("gridcell", { name: "bob", exact: true }).dblclick();
      await expect(page.getByRole("textbox", { name: /^Cell value/ })).toBeVisible();
    },
  ],
  [
    "Database, a table's schema",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Schema", exact: true }).click();
    },
  ],
  ["Tools", (page) => go(page, "Tools")],
  ["Logs", (page) => go(page, "Logs")],
  ["Logs, an entry's detail", (page) => page.getByRole("row", { name: /upstream gone/ }).click()],
  ["Doctor", (page) => go(page, "Doctor")],
  [
    "the palette",
    async (page) => {
      await go(page, "Sites");
      await page.keyboard.press("Control+k");
    },
  ],
  ["the palette's commands", (page) => page.getByRole("combobox", { name: "Search" }).fill(">")],
  [
    "the palette's actions",
    async (page) => {
      await page.getByRole("combobox", { name: "Search" }).fill("blog");
      await page.getByRole("combobox", { name: "Search" }).press("Tab");
      const palette = page.getByRole("dialog", { name: "Go to site" });
      await expect(palette.getByRole("option").first()).toBeVisible();
    },
  ],
  [
    "Settings",
    async (page) => {
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");
      await page.keyboard.press("Control+,");
    },
  ],
  [
    "Settings, Mail",
    (page) =>
      page
        .getByRole("navigation", { name: "Settings pages" })
        .getByRole("button", { name: "Mail" })
        .click(),
  ],
  [
    "New site",
    async (page) => {
      await page
        .getByRole("dialog", { name: "Settings" })
        .getByRole("button", { name: "Cancel" })
        .click();
      await page.getByRole("button", { name: "+ New site" }).click();
    },
  ],
  ["New site, a custom kit", (page) => page.getByRole("button", { name: "Custom" }).click()],
  ["New site, linking", (page) => page.getByRole("button", { name: /Link existing/ }).click()],
  [
    "About",
    async (page) => {
      await page
        .getByRole("dialog", { name: "Create a new site" })
        .getByRole("button", { name: "Cancel" })
        .click();
      await page.getByRole("button", { name: "About", exact: true }).click();
    },
  ],
];

for (const theme of ["dark", "light"]) {
  test(`axe finds nothing on any view or overlay, ${theme} theme`, async ({ page, open }) => {
    test.setTimeout(120_000);
    await page.addInitScript((t) => localStorage.setItem("pelto-theme", t), theme);
    await page.clock.install({ time: T0 + 5000 });
    await open(scenario(), ...fixtures());
    await page.addScriptTag({ path: AXE });
    await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
    const themed = await page.evaluate(() => document.documentElement.dataset.theme ?? "dark");
    expect(themed).toBe(theme);

    const found: string[] = [];
    for (const [state, reach] of STATES) {
      await reach(page);
      found.push(...(await violations(page, state)));
    }
    expect(found).toEqual([]);
  });
}

test("axe finds nothing while the daemon is down", async ({ page, open }) => {
  await open(scenario({ running: false }));
  await page.addScriptTag({ path: AXE });
  await expect(page.getByRole("button", { name: "Start daemon" })).toBeVisible();
  expect(await violations(page, "daemon down")).toEqual([]);
});
