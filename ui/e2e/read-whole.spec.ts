// What does not fit can still be read whole: a pane that scrolls (the mail
// body, a log entry's detail) is a Tab stop the keys scroll, and a site's
// folder or proxy target cut to its cell keeps its end in sight and carries
// its whole text as its tooltip.
import type { Locator, Page } from "@playwright/test";
import { logsFixture } from "./fixtures/logs";
import { mail, mailFixture } from "./fixtures/mail";
import { navTo, trafficFixture } from "./fixtures/traffic";
import { expect, scenario, site, test } from "./harness";

test.use({ platform: "Linux x86_64" });

const LINES = Array.from({ length: 300 }, (_, i) => `line ${i + 1} of a long part`).join("\n");
const LOG = "/home/dev/Sites/blog/storage/logs/laravel.log";
const REQUEST = {
  id: 1,
  time: "",
  epoch_ms: 0,
  site: "shop",
  method: "POST",
  path: "/import",
  status: 200,
  duration_ms: 20,
  https: true,
  body_truncated: false,
};

interface Pane {
  name: string;
  label: string;
  fixture:
    | ReturnType<typeof mailFixture>
    | ReturnType<typeof logsFixture>
    | ReturnType<typeof trafficFixture>;
  /** Shows the pane, with the focus on a control before it. */
  show: (page: Page) => Promise<void>;
}

const PANES: Pane[] = [
  {
    name: "the mail body",
    label: "Message body",
    fixture: mailFixture({ mails: [mail(1, "Long text", { text: LINES })] }),
    show: async (page) => {
      await navTo(page, "Mail");
      await page.locator(".item", { hasText: "Long text" }).click();
      await page.getByRole("tab", { name: "Raw" }).focus();
    },
  },
  {
    name: "a log entry's detail",
    label: "Entry detail",
    fixture: logsFixture({
      sources: [{ name: "blog", path: LOG, kind: "laravel" }],
      entries: {
        [LOG]: [
          { level: "ERROR", datetime: "2026-12-17 10:00:01", message: "boom", context: LINES },
        ],
      },
    }),
    show: async (page) => {
      await navTo(page, "Logs");
      await page.locator(".source", { hasText: "blog" }).click();
      const entry = page.locator("tbody tr", { hasText: "boom" });
      await entry.focus();
      await page.keyboard.press("Enter");
    },
  },
  {
    name: "a request's body",
    label: "Body",
    fixture: trafficFixture({
      requests: [REQUEST],
      details: { "1": { ...REQUEST, host: "shop.test", headers: [], body: LINES } },
    }),
    show: async (page) => {
      await navTo(page, "Requests");
      await page.locator("tr.entry").first().click();
    },
  },
];

const scrollTop = (pane: Locator) => pane.evaluate((el) => el.scrollTop);

for (const p of PANES) {
  test(`${p.name} takes the focus by Tab and scrolls by keyboard`, async ({ page, open }) => {
    await open(scenario(), p.fixture);
    await p.show(page);
    const pane = page.getByRole("region", { name: p.label });
    await expect(pane).toContainText("line 300");
    // Tab goes on to it
    const focused = () => pane.evaluate((el) => el === document.activeElement);
    for (let i = 0; i < 12 && !(await focused()); i++) await page.keyboard.press("Tab");
    await expect(pane).toBeFocused();
    // a Tab stop of its own: Chromium makes a box that scrolls one by
    // itself, WebKitGTK does not
    await expect(pane).toHaveAttribute("tabindex", "0");
    // drawn with a ring, as every Tab stop is
    expect(await pane.evaluate((el) => getComputedStyle(el).outlineStyle)).not.toBe("none");

    expect(await scrollTop(pane)).toBe(0);
    await page.keyboard.press("PageDown");
    await expect.poll(() => scrollTop(pane)).toBeGreaterThan(0);
    for (const key of ["ArrowDown", "Space"]) {
      const before = await scrollTop(pane);
      await page.keyboard.press(key);
      await expect.poll(() => scrollTop(pane), key).toBeGreaterThan(before);
    }
    await page.keyboard.press("End");
    await expect
      .poll(() => pane.evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 1))
      .toBe(true);
  });
}

// sites told apart by their folder's last name, under a long common path
const PARENT = "/home/ann/Code/clients/acme-corporation/projects/2026/websites";
const TARGET = `http://${"upstream-".repeat(8)}host.internal:30080`;
const CUT_SITES = [
  site("site-one", { path: `${PARENT}/site-one` }),
  site("site-two", { path: `${PARENT}/site-two` }),
  site("api", {
    driver: "proxy",
    docker: true,
    docker_id: "4f2a9c",
    docker_running: true,
    proxy_to: TARGET,
  }),
];

for (const width of [820, 1100]) {
  test.describe(`${width}px`, () => {
    test.use({ viewport: { width, height: 700 } });

    test("a cut folder or proxy target keeps its end in sight and its whole text as tooltip", async ({
      page,
      open,
    }) => {
      await open(scenario({ sites: CUT_SITES }));
      const cases = [
        { name: "site-one", whole: `${PARENT}/site-one`, end: "/site-one" },
        { name: "site-two", whole: `${PARENT}/site-two`, end: "/site-two" },
        { name: "api", whole: `🐳 ${TARGET}`, end: ":30080" },
      ];
      for (const c of cases) {
        const detail = page.locator(`tr[data-site="${c.name}"] .host .detail`);
        await expect(detail).toHaveText(c.whole);
        await expect(detail.locator("[title]")).toHaveAttribute("title", c.whole);
        // the start gave way: the line is cut, and its end is shown whole
        const cut = await detail.evaluate((el) => {
          const line = el.firstElementChild as HTMLElement;
          const [head, tail] = [...line.children] as HTMLElement[];
          return {
            headCut: head.scrollWidth > head.clientWidth,
            tailWhole: tail.scrollWidth <= tail.clientWidth,
            tail: tail.textContent,
          };
        });
        expect(cut).toEqual({ headCut: true, tailWhole: true, tail: c.end });
      }
      const host = page.locator(`tr[data-site="site-one"] .host a`);
      await expect(host).toHaveAttribute("title", "site-one.test");
    });
  });
}

test("a log entry's date carries its whole text as tooltip", async ({ page, open }) => {
  const datetime = "2026-12-17T10:00:01.123456+00:00";
  await open(
    scenario(),
    logsFixture({
      sources: [{ name: "blog", path: LOG, kind: "laravel" }],
      entries: { [LOG]: [{ level: "INFO", datetime, message: "booted" }] },
    }),
  );
  await navTo(page, "Logs");
  await page.locator(".source", { hasText: "blog" }).click();
  await expect(page.locator("tbody .date")).toHaveAttribute("title", datetime);
});
