// The Webhooks view against the scripted native side: polling by the page
// clock, the payload re-indented from its own text, re-delivery, copy-as and
// Clear.
import type { Page } from "@playwright/test";
import { expect, scenario, test, type Native } from "./harness";
import { navTo, trafficFixture, type TrafficArg } from "./fixtures/traffic";

const T0 = Date.UTC(2026, 11, 17, 9, 30, 0);

const hook = (id: number, bucket = "stripe") => ({
  id,
  time: "",
  epoch_ms: T0 + id * 1000,
  site: bucket,
  method: "POST",
  path: `/__pelto/hooks/${bucket}`,
  status: 200,
  duration_ms: 0,
  https: true,
});

const PAYLOAD = '{"type":"charge.succeeded","2":2,"amount":12345678901234567890,"data":{}}';

const DATA: TrafficArg = {
  hooks: [hook(2, "github"), hook(1)],
  hookDetails: {
    "1": {
      id: 1,
      method: "POST",
      host: "shop.test",
      path: "/__pelto/hooks/stripe",
      https: true,
      status: 200,
      headers: [["stripe-signature", "t=1,v1=abc"]],
      body: PAYLOAD,
      body_truncated: true,
    },
    "2": {
      id: 2,
      method: "POST",
      host: "shop.test",
      path: "/__pelto/hooks/github",
      https: true,
      status: 200,
      headers: [],
      body: "a=1&b=%7B%7D",
      body_truncated: false,
    },
  },
};

async function openHooks(page: Page, open: any, sites = scenario().sites): Promise<Native> {
  await page.clock.install({ time: T0 + 60_000 });
  const native = await open(scenario({ sites }), trafficFixture(DATA));
  await navTo(page, "Webhooks");
  await expect(rows(page)).toHaveCount(2);
  return native;
}

const rows = (page: Page) => page.locator("table.hooks tbody tr.entry");
const message = (page: Page) => page.locator(".traffic [role=status]");
const target = (page: Page) => page.getByPlaceholder("https://myapp.test/stripe/webhook");

test("polls every second while live and shown, and names the first site", async ({
  page,
  open,
}) => {
  const native = await openHooks(page, open);
  expect((await native.calls("hook_list"))[0].args).toEqual({ limit: 200 });
  await expect(page.getByText("https://shop.test/__pelto/hooks/stripe")).toBeVisible();
  await expect(page.getByText("pelto share shop")).toBeVisible();
  await expect(target(page)).toHaveValue("https://shop.test/");

  await page.clock.pauseAt(T0 + 70_000);
  const polls = async () => (await native.calls("hook_list")).length;
  const before = await polls();
  await page.clock.runFor(2000);
  expect(await polls()).toBe(before + 2);
  await page.getByRole("button", { name: "⏸ Pause" }).click();
  await page.clock.runFor(2000);
  expect(await polls()).toBe(before + 2);
  await page.getByRole("button", { name: "▶ Live" }).click();
  await page.clock.runFor(1000);
  expect(await polls()).toBe(before + 3);
  await navTo(page, "Sites");
  await page.clock.runFor(3000);
  expect(await polls()).toBe(before + 3);
});

test("shows a JSON payload re-indented from its own text, a form body as sent", async ({
  page,
  open,
}) => {
  await openHooks(page, open);
  await rows(page).nth(1).click();
  const panel = page.locator("tr.panel-row");
  await expect(panel.locator(".label").last()).toHaveText("Payload (truncated)");
  await expect(panel.locator("pre")).toHaveText(
    [
      "{",
      '  "type": "charge.succeeded",',
      '  "2": 2,',
      '  "amount": 12345678901234567890,',
      '  "data": {}',
      "}",
    ].join("\n"),
  );
  await rows(page).nth(0).click();
  await expect(page.locator("tr.panel-row pre")).toHaveText("a=1&b=%7B%7D");
});

test("re-delivers to the trimmed target, refuses a blank one, copies as curl", async ({
  page,
  open,
}) => {
  const native = await openHooks(page, open);
  await rows(page).nth(1).click();
  const panel = page.locator("tr.panel-row");

  await target(page).fill("   ");
  await panel.getByRole("button", { name: "↻ Re-deliver" }).click();
  await expect(message(page)).toHaveText("Enter a target URL first");
  expect(await native.calls("hook_replay_to")).toEqual([]);

  await target(page).fill("  https://shop.test/stripe/webhook  ");
  await panel.getByRole("button", { name: "↻ Re-deliver" }).click();
  await expect(message(page)).toHaveText("Delivered → 202 in 48ms");
  await expect(page.locator(".toast")).toHaveText("Webhook re-delivered → 202");
  expect((await native.calls("hook_replay_to"))[0].args).toEqual({
    id: 1,
    to: "https://shop.test/stripe/webhook",
  });

  await panel.getByRole("button", { name: "curl" }).click();
  await expect(message(page)).toHaveText("Copied as curl");
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe("curl text of hook #1");
});

test("Clear empties the list at once", async ({ page, open }) => {
  const native = await openHooks(page, open);
  await page.clock.pauseAt(T0 + 70_000);
  await native.override("hook_list", { hold: true });
  await page.clock.runFor(1000); // a poll asked before the clear, answered after it
  await page.getByRole("button", { name: "Clear" }).click();
  await expect(message(page)).toHaveText("Cleared");
  await expect(rows(page)).toHaveCount(0);
  await page.evaluate(
    (hooks) => (window as any).__native.handle("hook_list", () => hooks),
    DATA.hooks,
  );
  await native.release("hook_list");
  await page.clock.runFor(100);
  await expect(rows(page)).toHaveCount(0);
  await expect(page.getByText("No webhooks captured yet.")).toBeVisible();
  await expect(page.getByRole("button", { name: "Clear" })).toBeDisabled();
});

test("with no site, the hook URL and the target use myapp.test", async ({ page, open }) => {
  await page.clock.install({ time: T0 });
  await open(scenario({ sites: [] }), trafficFixture({ hooks: [] }));
  await navTo(page, "Webhooks");
  await expect(
    page.getByText(
      "No webhooks captured yet. Send one to https://myapp.test/__pelto/hooks/stripe and it shows up here, live.",
    ),
  ).toBeVisible();
  await expect(page.getByText("pelto share <site>")).toBeVisible();
  await expect(target(page)).toHaveValue("https://myapp.test/");
});

test.describe("820×600", () => {
  test.use({ viewport: { width: 820, height: 600 } });

  test("the hook address breaks only after a slash", async ({ page, open }) => {
    await open(scenario());
    await navTo(page, "Webhooks");
    const url = page.locator(".banner .url");
    await expect(url).toContainText("/__pelto/hooks/");
    // the character before each line's start
    const breaks = await url.evaluate((el) => {
      const text = el.textContent!.trim();
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      const before: string[] = [];
      let top: number | null = null;
      let previous = "";
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let i = 0; i < node.textContent!.length; i++) {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          const rect = range.getClientRects()[0];
          if (!rect || node.textContent![i].trim() === "") continue;
          if (top !== null && rect.top > top + 2) before.push(previous);
          top = rect.top;
          previous = node.textContent![i];
        }
      }
      return { text, before };
    });
    for (const c of breaks.before) expect(c, breaks.text).toBe("/");
  });
});
