// The Mail view against the scripted native side, under the policy the
// window serves the page with.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "@playwright/test";
import { mail, mailFixture } from "./fixtures/mail";
import { DIST, expect, ORIGIN, scenario, test } from "./harness";
import { toast } from "./toast";

async function showMail(page: Page) {
  await page.locator(".sidebar .nav-item", { hasText: "Mail" }).click();
  await expect(page.locator("main h1")).toHaveText("Mail");
}

/** The Content-Security-Policy the window serves, as the shell's source states it. */
function windowPolicy(): string {
  const header = readFileSync(new URL("../../src/shell/serve.h", import.meta.url), "utf8");
  const literal = /kContentSecurityPolicy =\s*((?:"[^"]*"\s*)+);/.exec(header);
  if (!literal) throw new Error("no kContentSecurityPolicy in src/shell/serve.h");
  return [...literal[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]).join("");
}

/** Serves the page's document with the window's policy header. */
async function underWindowPolicy(context: BrowserContext): Promise<void> {
  const policy = windowPolicy();
  expect(policy).toContain("script-src 'self'");
  await context.route(`${ORIGIN}/`, (route) =>
    route.fulfill({
      status: 200,
      contentType: "text/html; charset=utf-8",
      headers: { "Content-Security-Policy": policy },
      body: readFileSync(join(DIST, "index.html")),
    }),
  );
}

// Every way a message could try to act: a script calling the bridge from its
// own window and from the page's, an image's error handler, a form posting
// out of the frame, a link and a refresh that would move the window.
const HOSTILE = `<html><head>
<meta http-equiv="refresh" content="0;url=/pwned-refresh">
</head><body>
<p id="hello">Hello from a hostile mail</p>
<script>document.body.dataset.ran = "script";
  window.webkit && window.webkit.messageHandlers.pelto.postMessage(JSON.stringify({cmd: "mail_clear", args: {}}));
  parent.webkit.messageHandlers.pelto.postMessage(JSON.stringify({cmd: "mail_clear", args: {}}));
  top.location.href = "/pwned-script";</script>
<img src="/missing.png" onerror="document.body.dataset.ran = 'onerror'; top.location.href = '/pwned-onerror'">
<form action="/pwned-form" method="post" target="_top"><input name="cmd" value="mail_clear"><button id="send">Send</button></form>
<a id="away" href="/pwned-link" target="_top">Open</a>
</body></html>`;

test("a hostile HTML mail runs nothing and makes no bridge call", async ({
  page,
  context,
  open,
}) => {
  await underWindowPolicy(context);
  const violations: string[] = [];
  page.on("console", (m) => {
    if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
  });
  const requests: string[] = [];
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
  const native = await open(
    scenario(),
    mailFixture({
      mails: [mail(7, "Your invoice", { html: HOSTILE }), mail(8, "", { text: "plain" })],
    }),
  );
  await showMail(page);
  await expect(page.locator(".count")).toHaveText("2 messages");
  await expect(page.locator(".item .size")).toHaveText(["1.5 KB", "1.5 KB"]);
  await expect(page.locator(".item .subject")).toHaveText(["Your invoice", "(no subject)"]);
  await expect(page.locator(".item .to").first()).toHaveText(
    "to dev@example.test, ops@example.test",
  );

  await page.locator(".item", { hasText: "Your invoice" }).click();
  await expect(page.getByRole("tab")).toHaveText(["HTML", "Raw"]);
  const frame = page.locator('iframe[title="email html"]');
  await expect(frame).toHaveAttribute("sandbox", "");
  await expect(frame).toHaveAttribute("srcdoc", HOSTILE);
  const inside = page.frameLocator('iframe[title="email html"]');
  await expect(inside.locator("#hello")).toHaveText("Hello from a hostile mail");
  await inside.locator("#send").click();
  await inside.locator("#away").click();
  await page.waitForTimeout(1500);

  await expect(inside.locator("body")).not.toHaveAttribute("data-ran", /.*/);
  expect(page.url()).toBe(`${ORIGIN}/`);
  expect(requests.filter((p) => p.startsWith("/pwned"))).toEqual([]);
  expect(await native.calls("mail_clear")).toEqual([]);
  await expect(page.locator(".reader")).toContainText("Your invoice");
  await expect(page.locator(".count")).toHaveText("2 messages");
  // The policy refused nothing: the sandbox alone stopped the message.
  expect(violations).toEqual([]);
});

test("the Raw tab and Clear all", async ({ page, open }) => {
  const native = await open(
    scenario(),
    mailFixture({ mails: [mail(1, "Welcome", { text: "Hi there", html: "<p>Hi</p>" })] }),
  );
  await showMail(page);
  await expect(page.locator(".count")).toHaveText("1 message");
  await page.locator(".item").click();
  await expect(page.locator(".item")).toHaveClass(/selected/);
  await expect(page.getByRole("tab")).toHaveText(["Text", "HTML", "Raw"]);
  await expect(page.locator(".reader pre")).toHaveText("Hi there");
  await expect(page.locator(".reader .received")).toHaveText("Thu, 17 Dec 2026 10:15:02 +0000");
  await page.getByRole("tab", { name: "Raw" }).click();
  const raw = page.locator(".reader pre.raw");
  await expect(raw).toBeVisible();
  expect(await raw.innerText()).toBe(
    "From: sender1@example.test\nSubject: Welcome\n\nraw source 1",
  );

  await page.getByRole("button", { name: "Clear all" }).click();
  await expect(toast(page)).toHaveText("cleared 1 messages");
  await expect(page.locator(".count")).toHaveText("0 messages");
  await expect(
    page.getByText("No captured emails. Point your app's SMTP at 127.0.0.1:1025."),
  ).toBeVisible();
  await expect(page.getByRole("button", { name: "Clear all" })).toBeDisabled();
  expect(await native.calls("mail_clear")).toHaveLength(1);
});

test("a long list is drawn in chunks; a poll keeps the chosen message and its item", async ({
  page,
  open,
}) => {
  await page.clock.install({ time: Date.UTC(2026, 11, 17, 10, 0, 0) });
  const mails = Array.from({ length: 120 }, (_, i) => mail(120 - i, `Message ${120 - i}`, {}));
  await open(scenario(), mailFixture({ mails }));
  await showMail(page);
  const items = page.getByRole("list", { name: "Messages" }).getByRole("listitem");
  await expect(items).toHaveCount(120);
  await expect(items.locator(".subject")).toHaveText(mails.map((m) => m.subject));

  await page.clock.pauseAt(Date.UTC(2026, 11, 17, 10, 1, 0));
  const chosen = page.locator(".item", { hasText: "Message 20" });
  await chosen.evaluate((button) => (button.dataset.drawn = "once"));
  await chosen.click();
  await expect(page.locator(".reader")).toContainText("Message 20");
  await page.evaluate(
    (list) => (window as any).__native.handle("mail_list", () => list),
    [mail(121, "Message 121", {}), ...mails].map(
      ({ raw: _raw, text: _text, html: _html, ...summary }) => summary,
    ),
  );
  await page.clock.runFor(3000);
  await expect(page.locator(".count")).toHaveText("121 messages");
  await expect(items.first()).toContainText("Message 121");
  await expect(chosen).toHaveAttribute("data-drawn", "once");
  await expect(chosen).toHaveClass(/selected/);
  await expect(chosen).toBeFocused();
});
