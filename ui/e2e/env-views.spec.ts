import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { BrowserContext, Page } from "@playwright/test";
import { envModel, type EnvModel } from "./env-native";
import { DIST, expect, ORIGIN, scenario, test, type Native } from "./harness";

const toast = (page: Page) => page.locator(".toast");

const HEADINGS: Record<string, string> = {
  Services: "Services",
  Mail: "Mail",
  PHP: "PHP runtimes",
  Node: "Node.js",
  Tools: "Tools",
  Logs: "Logs",
  Doctor: "Doctor",
};

async function show(page: Page, label: string) {
  await page.locator(".sidebar .nav-item", { hasText: label }).click();
  await expect(page.locator("main h2")).toHaveText(HEADINGS[label]);
}

function openEnv(
  open: (s?: ReturnType<typeof scenario>) => Promise<Native>,
  env: Partial<EnvModel> = {},
) {
  return open(scenario({ env: envModel(env) } as never));
}

test.describe("Services", () => {
  test("a service is installed and started, and its connection details copied", async ({
    page,
    context,
    open,
  }) => {
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const native = await openEnv(open);
    await show(page, "Services");
    const mysql = page.locator('[data-service="mysql"]');
    await expect(page.locator(".group-label")).toHaveText(["Databases", "Caches"]);
    await expect(mysql.locator(".sub")).toHaveText("8.4.3");

    await native.override("service_install", { hold: true });
    await mysql.getByRole("button", { name: "Install" }).click();
    const installing = mysql.getByRole("button", { name: "Installing…" });
    await expect(installing).toBeDisabled();
    await native.release("service_install");
    await expect(toast(page)).toHaveText("MySQL installed");
    await expect(mysql.locator(".sub")).toHaveText("8.4.3 · Port 3306");

    await mysql.getByRole("button", { name: "Start" }).click();
    await expect(toast(page)).toHaveText("MySQL started");
    await expect(mysql.getByRole("button")).toHaveText([/MySQL/, "Restart", "Stop"]);
    expect((await native.calls("service_start")).map((c) => c.args)).toEqual([{ key: "mysql" }]);

    // the details: URI, host, username and the port field
    await mysql.locator(".head").click();
    await expect(mysql.locator(".detail .key")).toHaveText([
      "Connection URI",
      "Host",
      "Username",
      "Port",
    ]);
    await expect(mysql.getByLabel("Port")).toHaveValue("3306");
    await mysql.getByRole("button", { name: "Copy Connection URI" }).click();
    await expect(toast(page)).toHaveText("copied to clipboard");
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      "mysql://root@127.0.0.1:3306",
    );

    await page.getByRole("button", { name: "Copy .env" }).click();
    await expect(toast(page)).toHaveText(".env snippet copied");
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
      "DB_CONNECTION=mysql\nDB_HOST=127.0.0.1\nDB_PORT=3306\nDB_USERNAME=root\n",
    );
    expect((await native.calls("env_snippet")).map((c) => c.args)).toEqual([{ site: null }]);
  });

  test("a port out of range sends nothing; a fraction comes back with the refusal", async ({
    page,
    open,
  }) => {
    const native = await openEnv(open);
    await show(page, "Services");
    const pg = page.locator('[data-service="postgres"]');
    await pg.locator(".head").click();
    const port = pg.getByLabel("Port");
    await expect(port).toHaveValue("5432");

    for (const typed of ["70000", "0", ""]) {
      await port.fill(typed);
      await pg.getByRole("button", { name: "Save" }).click();
      await expect(toast(page)).toHaveText("invalid port");
    }
    expect(await native.calls("service_set_port")).toEqual([]);

    await port.fill("5432.5");
    await pg.getByRole("button", { name: "Save" }).click();
    const refusal =
      "invalid args `port` for command `service_set_port`: invalid type: floating point `5432.5`, expected u16";
    await expect(toast(page)).toHaveText(refusal);
    expect(await native.argumentErrors()).toEqual([refusal]);
    await native.forgetArgumentErrors();

    await port.fill("5433");
    await pg.getByRole("button", { name: "Save" }).click();
    await expect(toast(page)).toHaveText("PostgreSQL now listens on port 5433");
    expect((await native.calls("service_set_port")).map((c) => c.args)).toEqual([
      { key: "postgres", port: 5432.5 },
      { key: "postgres", port: 5433 },
    ]);
  });
});

/** The Content-Security-Policy the window serves the page with, as the shell's source states it. */
function windowPolicy(): string {
  const header = readFileSync(new URL("../../src/shell/serve.h", import.meta.url), "utf8");
  const literal = /kContentSecurityPolicy =\s*((?:"[^"]*"\s*)+);/.exec(header);
  if (!literal) throw new Error("no kContentSecurityPolicy in src/shell/serve.h");
  return [...literal[1].matchAll(/"([^"]*)"/g)].map((m) => m[1]).join("");
}

/** Serves the page's document with the window's policy, as the window does. */
async function underWindowPolicy(context: BrowserContext): Promise<string> {
  const policy = windowPolicy();
  await context.route(`${ORIGIN}/`, (route) =>
    route.fulfill({
      status: 200,
      contentType: "text/html; charset=utf-8",
      headers: { "Content-Security-Policy": policy },
      body: readFileSync(join(DIST, "index.html")),
    }),
  );
  return policy;
}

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

const mail = (id: number, subject: string, parts: Record<string, unknown>) => ({
  id,
  from: `sender${id}@example.test`,
  to: ["dev@example.test", "ops@example.test"],
  subject,
  received_at: "Thu, 17 Dec 2026 10:15:02 +0000",
  size: 1536,
  raw: `From: sender${id}@example.test\nSubject: ${subject}\n\nraw source ${id}`,
  text: null,
  html: null,
  ...parts,
});

test.describe("Mail", () => {
  test("a hostile HTML mail runs nothing and reaches no bridge", async ({
    page,
    context,
    open,
  }) => {
    const policy = await underWindowPolicy(context);
    expect(policy).toContain("script-src 'self'");
    const violations: string[] = [];
    page.on("console", (m) => {
      if (/Content Security Policy/i.test(m.text())) violations.push(m.text());
    });
    const requests: string[] = [];
    page.on("request", (r) => requests.push(new URL(r.url()).pathname));
    const native = await openEnv(open, {
      mails: [mail(7, "Your invoice", { html: HOSTILE }), mail(8, "", { text: "plain" })],
    });
    await show(page, "Mail");
    await expect(page.locator(".count")).toHaveText("2 messages");
    await expect(page.locator(".item .size").first()).toHaveText("1.5 KB");
    await expect(page.locator(".item .subject")).toHaveText(["Your invoice", "(no subject)"]);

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
    expect(page.url()).toMatch(/\/$/);
    expect(requests.filter((p) => p.startsWith("/pwned"))).toEqual([]);
    expect(await native.calls("mail_clear")).toEqual([]);
    const commands = new Set((await native.calls()).map((c) => c.cmd));
    for (const cmd of commands) expect(cmd).not.toMatch(/^(mail_clear|service_|db_|open_)/);
    await expect(page.locator(".reader")).toContainText("Your invoice");
    // the policy itself refused nothing: the sandbox alone stopped the mail
    expect(violations).toEqual([]);
  });

  test("the Raw tab and Clear all", async ({ page, open }) => {
    const native = await openEnv(open, {
      mails: [mail(1, "Welcome", { text: "Hi there", html: "<p>Hi</p>" })],
    });
    await show(page, "Mail");
    await expect(page.locator(".count")).toHaveText("1 message");
    await page.locator(".item").click();
    await expect(page.getByRole("tab")).toHaveText(["Text", "HTML", "Raw"]);
    await expect(page.locator(".reader pre")).toHaveText("Hi there");
    await page.getByRole("tab", { name: "Raw" }).click();
    await expect(page.locator(".reader pre.raw")).toBeVisible();
    expect(await page.locator(".reader pre.raw").innerText()).toBe(
      "From: sender1@example.test\nSubject: Welcome\n\nraw source 1",
    );
    await expect(page.locator(".reader .received")).toHaveText("Thu, 17 Dec 2026 10:15:02 +0000");

    await page.getByRole("button", { name: "Clear all" }).click();
    await expect(toast(page)).toHaveText("cleared 1 messages");
    await expect(page.locator(".count")).toHaveText("0 messages");
    await expect(
      page.getByText("No captured emails. Point your app's SMTP at 127.0.0.1:1025."),
    ).toBeVisible();
    await expect(page.getByRole("button", { name: "Clear all" })).toBeDisabled();
    expect((await native.calls("mail_clear")).length).toBe(1);
  });
});

test.describe("Runtimes", () => {
  test("PHP and Node installs are busy while they run and reload the list", async ({
    page,
    open,
  }) => {
    const native = await openEnv(open);
    await show(page, "PHP");
    const php83 = page.locator("tr", { hasText: "PHP 8.3" });
    await expect(page.locator("tr", { hasText: "PHP 8.4" })).toHaveText(
      /^PHP 8\.4\s*yes\s*Update$/,
    );
    await expect(php83.locator("td").nth(1)).toHaveText("—");
    await native.override("php_install", { hold: true });
    await php83.getByRole("button", { name: "Install" }).click();
    await expect(php83.getByRole("button", { name: "Working…" })).toBeDisabled();
    await native.release("php_install");
    await expect(toast(page)).toHaveText("PHP 8.3 installed");
    await expect(php83.getByRole("button", { name: "Update" })).toBeEnabled();
    await expect(php83.locator("td").nth(1)).toHaveText("yes");
    expect((await native.calls("php_install")).map((c) => c.args)).toEqual([
      { version: "8.3", variant: null },
    ]);

    await show(page, "Node");
    const node20 = page.locator("tr", { hasText: "Node 20" });
    await expect(page.locator("tr", { hasText: "Node 22" }).locator("td").nth(1)).toHaveText(
      "v22.11.0",
    );
    await native.override("node_install", { error: "download failed: 503" });
    await node20.getByRole("button", { name: "Install" }).click();
    await expect(toast(page)).toHaveText("download failed: 503");
    await native.override("node_install", { hold: true });
    await node20.getByRole("button", { name: "Install" }).click();
    await expect(node20.getByRole("button", { name: "Working…" })).toBeDisabled();
    await native.release("node_install");
    await expect(toast(page)).toHaveText("Node 20 installed");
    await expect(node20.locator("td").nth(1)).toHaveText("v20.0.0");
  });
});

test.describe("Logs and Doctor", () => {
  const sources = [
    { name: "nginx", path: "/var/log/pelto/nginx.log", kind: "service" },
    {
      name: "site-old",
      path: "/home/dev/Sites/blog-old/storage/logs/laravel.log",
      kind: "laravel",
    },
    { name: "blog", path: "/home/dev/Sites/blog/storage/logs/laravel.log", kind: "laravel" },
  ];
  const entries = {
    "/home/dev/Sites/blog/storage/logs/laravel.log": [
      {
        level: "ERROR",
        datetime: "2026-12-17 10:00:01",
        message: "SQLSTATE: disk full",
        context: "#0 trace\n#1 more",
      },
      { level: "INFO", datetime: "", message: "Queue worker started" },
      { level: "warning", datetime: "2026-12-17 10:00:03", message: "Slow query on users" },
    ],
  };

  test("logs opened for a site pick that site's source and search narrows the entries", async ({
    page,
    open,
  }) => {
    const native = await openEnv(open, { logSources: sources, logEntries: entries });
    await native.goTo("logs", "blog");
    await expect(page.locator(".source.selected")).toHaveText("Lblog");
    expect((await native.calls("log_entries"))[0].args).toEqual({
      path: "/home/dev/Sites/blog/storage/logs/laravel.log",
      limit: 200,
    });
    const messages = page.locator("tbody .message");
    await expect(messages).toHaveText([
      "SQLSTATE: disk full",
      "Queue worker started",
      "Slow query on users",
    ]);
    await expect(page.locator("tbody .date").nth(1)).toHaveText("—");
    const search = page.getByPlaceholder("Search log…");
    await search.fill("QUERY");
    await expect(messages).toHaveText(["Slow query on users"]);
    await search.fill("fullerror");
    await expect(messages).toHaveText(["SQLSTATE: disk full"]);
    await messages.first().click();
    await expect(page.locator(".detail pre")).toBeVisible();
    expect(await page.locator(".detail pre").innerText()).toBe("#0 trace\n#1 more");
    await search.fill("nothing like this");
    await expect(page.locator("tbody")).toHaveText("No entries.");
  });

  test("doctor marks each status", async ({ page, open }) => {
    await openEnv(open, {
      diagnostics: [
        { check: "DNS resolver", status: "pass", detail: "*.test resolves to 127.0.0.1" },
        { check: "Port 80", status: "warn", detail: "in use by another process" },
        { check: "CA trusted", status: "fail", detail: "run pelto trust" },
      ],
    });
    await show(page, "Doctor");
    await expect(page.locator(".diag .mark")).toHaveText(["✓", "!", "✗"]);
    await expect(page.locator(".diag .check")).toHaveText([
      "DNS resolver",
      "Port 80",
      "CA trusted",
    ]);
    await expect(page.locator(".diag .detail").nth(1)).toHaveText("in use by another process");
  });
});

test.describe("Tools", () => {
  test("the Xdebug switch", async ({ page, open }) => {
    const native = await openEnv(open, {
      xdebug: {
        enabled: false,
        port: 9010,
        builds: [{ version: "8.3", availability: "ready", ready: true }],
      },
    });
    await show(page, "Tools");
    const toggle = page.getByRole("switch", { name: "Toggle Xdebug" });
    await expect(toggle).toHaveAttribute("aria-checked", "false");
    await expect(page.getByText("your editor listens on DBGp port 9010")).toBeVisible();
    await expect(page.locator(".build .build-name")).toHaveText(["php@8.3"]);
    await expect(page.locator(".build .availability")).toHaveText(["ready"]);
    await expect(page.locator(".build .availability")).toHaveClass(/ready/);
    await native.override("debug_set", { hold: true });
    await toggle.click();
    await expect(toggle).toBeDisabled();
    await native.release("debug_set");
    await expect(toast(page)).toHaveText("Xdebug enabled");
    await expect(toggle).toHaveAttribute("aria-checked", "true");
    expect((await native.calls("debug_set")).map((c) => c.args)).toEqual([{ enable: true }]);
  });

  test("switching an endpoint's kind resets its defaults and keeps a typed password; a failure shows in the red box", async ({
    page,
    open,
  }) => {
    const native = await openEnv(open);
    await show(page, "Tools");
    const source = page.getByRole("group", { name: "Source" });
    const target = page.getByRole("group", { name: "Target" });
    await expect(source.getByLabel("Port")).toHaveValue("3306");
    await expect(target.getByLabel("File path (created if missing)")).toBeVisible();

    await source.getByLabel("Password").fill("s3cret");
    await source.getByLabel("Host").fill("db.internal");
    await source.getByLabel("Type").selectOption("postgres");
    await expect(source.getByLabel("Port")).toHaveValue("5432");
    await expect(source.getByLabel("User")).toHaveValue("pelto");
    await expect(source.getByLabel("Host")).toHaveValue("127.0.0.1");
    await expect(source.getByLabel("Password")).toHaveValue("s3cret");
    await source.getByLabel("Database").fill("shop");
    await target.getByLabel("File path (created if missing)").fill("/tmp/shop.sqlite");

    await native.override("db_convert", {
      error: "connect failed:\nFATAL: password authentication failed",
    });
    await page.getByRole("button", { name: "Convert" }).click();
    const box = page.getByRole("region", { name: "Convert database" }).locator(".outcome.err");
    await expect(box).toBeVisible();
    expect(await box.innerText()).toBe("connect failed:\nFATAL: password authentication failed");
    expect(await box.evaluate((e) => getComputedStyle(e).whiteSpace)).toBe("pre-wrap");
    expect((await native.calls("db_convert")).map((c) => c.args)).toEqual([
      {
        source: {
          kind: "postgres",
          host: "127.0.0.1",
          port: 5432,
          user: "pelto",
          password: "s3cret",
          database: "shop",
          path: "",
        },
        target: {
          kind: "sqlite",
          host: "127.0.0.1",
          port: 3306,
          user: "root",
          password: "",
          database: "",
          path: "/tmp/shop.sqlite",
        },
      },
    ]);
  });
});
