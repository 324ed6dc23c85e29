// The views' layout from the window's smallest size up: column widths that
// hold their content, one-line hosts and paths cut with an ellipsis.
import type { Locator, Page } from "@playwright/test";
import { logsFixture } from "./fixtures/logs";
import { mail, mailFixture } from "./fixtures/mail";
import { navTo, trafficFixture } from "./fixtures/traffic";
import { expect, scenario, site, test } from "./harness";

const SIZES = [
  { width: 820, height: 600 },
  { width: 960, height: 650 },
  { width: 1400, height: 900 },
];

type Box = { left: number; right: number; top: number; bottom: number; height: number };
const box = (l: Locator): Promise<Box> =>
  l.evaluate((e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, height: r.height };
  });
/** Whether the element shows its whole text (nothing cut). */
const whole = (l: Locator) => l.evaluate((e) => e.scrollWidth <= e.clientWidth);

const LONG = "a-rather-long-project-name-for-a-narrow-window";
const SITES = [
  site(LONG, { path: `/home/dev/Code/clients/${LONG}/current`, node: "20" }),
  site("blog", { driver: "wordpress", php: "7.4" }),
  site("grafana", {
    driver: "proxy",
    docker: true,
    docker_id: "4f2a9c",
    proxy_to: "127.0.0.1:3001",
  }),
];

for (const size of SIZES) {
  test.describe(`${size.width}×${size.height}`, () => {
    test.use({ viewport: size });

    test("Sites: every column holds its content, the host one line", async ({ page, open }) => {
      await open(scenario({ sites: SITES }));
      const table = page.locator("table.sites");
      const content = await box(page.locator(".content"));
      expect((await box(table)).right).toBeLessThanOrEqual(content.right);

      const heads = await table.locator("th").evaluateAll((ths) =>
        ths.map((th) => {
          const r = th.getBoundingClientRect();
          const range = document.createRange();
          range.selectNodeContents(th);
          return { left: r.left, right: r.right, text: range.getBoundingClientRect().right };
        }),
      );
      for (const head of heads) expect(head.text).toBeLessThanOrEqual(head.right);

      for (const name of [LONG, "blog", "grafana"]) {
        const row = table.locator(`tr[data-site="${name}"]`);
        const cells = row.locator("td");
        const host = await box(cells.nth(0));
        const link = await box(row.locator(".host a"));
        expect(link.height).toBeLessThan(24);
        expect(link.right).toBeLessThanOrEqual(host.right);
        const detail = row.locator(".host .detail");
        expect((await box(detail)).height).toBeLessThan(20);

        const badgeCell = await box(cells.nth(1));
        expect((await box(row.locator(".badge"))).right).toBeLessThanOrEqual(badgeCell.right);
        for (const select of await row.locator("select").all()) {
          const cell = await box(select.locator(".."));
          const b = await box(select);
          expect(b.right).toBeLessThanOrEqual(cell.right);
          expect(b.height).toBeLessThan(28);
        }
        const actions = await box(cells.nth(5));
        for (const button of await row.locator(".actions button").all()) {
          const b = await box(button);
          expect(b.left).toBeGreaterThanOrEqual(actions.left);
          expect(b.right).toBeLessThanOrEqual(actions.right);
        }
      }
      const long = table.locator(`tr[data-site="${LONG}"]`);
      if (size.width < 1400) {
        await expect(long.locator(".host a")).toHaveCSS("text-overflow", "ellipsis");
        expect(await whole(long.locator(".host a"))).toBe(false);
      }
      await page.screenshot({ path: `test-results/layout-sites-${size.width}.png` });
    });
  });
}

const T0 = Date.UTC(2026, 11, 17, 22, 34, 56, 789);
const LONG_PATH = `/api/v2/orders/2026/12/17/${"segment/".repeat(30)}end?page=2`;
/** An entry's detail with the long path and header values of one unbroken word. */
const detailOf = (id: number, method: string) => ({
  id,
  method,
  host: "shopping.test",
  path: LONG_PATH,
  https: true,
  status: 200,
  headers: [
    ["accept", "text/html"],
    ["cookie", `session=${"x".repeat(400)}`],
    ["user-agent", `Mozilla/5.0 (X11; Linux x86_64) ${"word ".repeat(40)}`],
  ],
  body: "{}",
  body_truncated: false,
});

const traffic = trafficFixture({
  requests: [
    {
      id: 12345,
      epoch_ms: T0,
      site: "shopping",
      method: "OPTIONS",
      path: LONG_PATH,
      status: 404,
      duration_ms: 12345,
      https: true,
      time: "",
    },
    {
      id: 12344,
      epoch_ms: T0,
      site: "blog",
      method: "POST",
      path: "/",
      status: 200,
      duration_ms: 3,
      https: true,
      time: "",
    },
  ],
  hooks: [
    {
      id: 9876,
      epoch_ms: T0,
      site: "stripe",
      method: "DELETE",
      path: LONG_PATH,
      status: 200,
      duration_ms: 1,
      https: true,
      time: "",
    },
  ],
  details: { "12345": detailOf(12345, "OPTIONS") },
  hookDetails: { "9876": detailOf(9876, "DELETE") },
  tunnels: [
    {
      site: "blog.test",
      public_url: "https://blog.share.example",
      started_at_ms: T0,
      request_count: 1,
    },
  ],
  tunnelRequests: [
    {
      site: "blog.test",
      at_unix_ms: T0,
      method: "OPTIONS",
      path: LONG_PATH,
      status: 200,
      duration_ms: 12345,
    },
  ],
});

/** The path cell cut at `max` px with an ellipsis, every other cell of the row whole. */
async function expectCutPath(row: Locator, pathIndex: number, max: number) {
  const cells = await row.locator("td").all();
  for (const [i, cell] of cells.entries()) {
    if (i === pathIndex) continue;
    expect(await whole(cell), `cell ${i}: ${await cell.textContent()}`).toBe(true);
  }
  const path = cells[pathIndex];
  await expect(path).toHaveCSS("text-overflow", "ellipsis");
  expect(await whole(path)).toBe(false);
  const b = await box(path);
  expect(b.right - b.left).toBeLessThanOrEqual(max);
  expect(b.height).toBeLessThan(30);
}

for (const size of SIZES) {
  test.describe(`${size.width}×${size.height}`, () => {
    test.use({ viewport: size });

    test("traffic tables: short columns whole, the path cut at its width", async ({
      page,
      open,
    }) => {
      await open(scenario(), traffic);
      const right = async (table: Locator) =>
        expect((await box(table)).right).toBeLessThanOrEqual(
          (await box(page.locator(".content"))).right,
        );

      await navTo(page, "Requests");
      const requests = page.locator("table.requests");
      await expect(requests.locator("tr.entry")).toHaveCount(2);
      await expectCutPath(requests.locator("tr.entry").first(), 6, 460);
      await right(requests);
      await page.screenshot({ path: `test-results/layout-requests-${size.width}.png` });

      await navTo(page, "Webhooks");
      const hooks = page.locator("table.hooks");
      await expectCutPath(hooks.locator("tr.entry").first(), 4, 420);
      await right(hooks);

      await navTo(page, "Tunnels");
      const tunnels = page.locator("table.inspected");
      await expectCutPath(tunnels.locator("tbody tr").first(), 3, 360);
      await right(tunnels);
    });
  });
}

/** The open entry's panel: the head line beside or above its buttons, never under them; every header inside. */
async function expectDetailInside(page: Page, row: Locator) {
  await row.click();
  const pane = page.locator("tr.panel-row .detail-pane");
  await expect(pane).toBeVisible();
  const frame = await box(pane);
  expect(frame.right).toBeLessThanOrEqual((await box(page.locator(".content"))).right);
  expect(await whole(pane)).toBe(true);

  const head = await box(pane.locator(".head .mono"));
  for (const button of await pane.locator(".head button").all()) {
    const b = await box(button);
    const apart =
      b.left >= head.right || b.right <= head.left || b.top >= head.bottom || b.bottom <= head.top;
    expect(apart, `${await button.textContent()} over the head line`).toBe(true);
  }
  for (const value of await pane.locator(".headers td").all()) {
    expect((await box(value)).right).toBeLessThanOrEqual(frame.right);
  }
}

for (const size of SIZES) {
  test.describe(`${size.width}×${size.height}`, () => {
    test.use({ viewport: size });

    test("traffic detail: a long head line and header values wrap inside the panel", async ({
      page,
      open,
    }) => {
      await open(scenario(), traffic);
      await navTo(page, "Requests");
      await expectDetailInside(page, page.locator("table.requests tr.entry").first());
      await page.screenshot({ path: `test-results/layout-request-detail-${size.width}.png` });
      await navTo(page, "Webhooks");
      await expectDetailInside(page, page.locator("table.hooks tr.entry").first());
    });
  });
}

const LOG = "/var/log/pelto/php-fpm.log";
const logs = logsFixture({
  sources: [{ name: "php-fpm 8.3 with a long name", path: LOG, kind: "service" }],
  entries: {
    [LOG]: [
      {
        level: "WARNING",
        datetime: "2026-12-17 10:00:03",
        message: `Slow query ${"x".repeat(300)}`,
      },
      { level: "notice", datetime: "", message: "fpm is running" },
    ],
  },
});

for (const size of SIZES) {
  test.describe(`${size.width}×${size.height}`, () => {
    test.use({ viewport: size });

    test("Logs: level and date whole, the message keeps a readable width", async ({
      page,
      open,
    }) => {
      await open(scenario(), logs);
      await navTo(page, "Logs");
      const rows = page.locator(".entries tbody tr");
      await expect(rows).toHaveCount(2);
      for (const row of await rows.all()) {
        expect(await whole(row.locator(".level"))).toBe(true);
        expect(await whole(row.locator(".date"))).toBe(true);
      }
      await page.screenshot({ path: `test-results/layout-logs-${size.width}.png` });
      const message = await box(rows.first().locator(".message"));
      expect(message.right - message.left).toBeGreaterThanOrEqual(100);
      expect((await box(page.locator(".entries table"))).right).toBeLessThanOrEqual(
        (await box(page.locator(".content"))).right,
      );
    });
  });
}

const mails = mailFixture({
  mails: [mail(1, "Order confirmation #2", { html: "<p>Thank you, Alan.</p>" })],
});

for (const size of SIZES) {
  test.describe(`${size.width}×${size.height}`, () => {
    test.use({ viewport: size });

    test("Mail: the reader keeps room for the message", async ({ page, open }) => {
      await open(scenario(), mails);
      await navTo(page, "Mail");
      await page.locator("button.item").first().click();
      const frame = await box(page.locator("iframe"));
      expect(frame.right - frame.left).toBeGreaterThanOrEqual(240);
      expect(frame.right).toBeLessThanOrEqual((await box(page.locator(".content"))).right);
    });
  });
}
