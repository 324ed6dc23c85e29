// The Tunnels view against the scripted native side: its polls by the page
// clock, sharing and stopping with their toasts, uptimes and the inspector.
import { expect, scenario, test } from "./harness";
import { navTo, trafficFixture } from "./fixtures/traffic";

const T0 = Date.UTC(2026, 11, 17, 9, 30, 0);

test("polls the tunnels, then their requests, every 1500 ms while shown", async ({
  page,
  open,
}) => {
  await page.clock.install({ time: T0 });
  const native = await open(
    scenario(),
    trafficFixture({
      tunnels: [
        {
          site: "blog.test",
          public_url: "https://blog.share.example",
          started_at_ms: T0 - 65_000,
          request_count: 4,
        },
      ],
      tunnelRequests: [
        {
          site: "blog.test",
          at_unix_ms: T0,
          method: "DELETE",
          path: "/<b>x</b>",
          status: 0,
          duration_ms: 9,
        },
      ],
    }),
  );
  await page.clock.pauseAt(T0 + 5000);
  await navTo(page, "Tunnels");
  await expect(page.locator(".card")).toHaveCount(1);
  const tunnelCalls = async () =>
    (await native.calls()).map((c) => c.cmd).filter((c) => c.startsWith("tunnel_"));
  const first = await tunnelCalls();
  expect(first.slice(-2)).toEqual(["tunnel_list", "tunnel_requests"]);
  expect((await native.calls("tunnel_requests"))[0].args).toEqual({ site: null });
  await expect(page.locator(".card .meta")).toHaveText("4 req · up 1m 10s");

  await page.clock.runFor(1500);
  expect((await tunnelCalls()).length).toBe(first.length + 2);
  await expect(page.locator(".card .meta")).toHaveText("4 req · up 1m 11s");

  const row = page.locator("table.inspected tbody tr");
  await expect(row.locator("td")).toHaveText([
    /^\d\d:\d\d:\d\d$/,
    "blog.test",
    "DELETE",
    "/<b>x</b>",
    "ERR",
    "9",
  ]);
  await expect(page.getByText("live · last 1")).toBeVisible();

  // the Sites view polls the tunnels too, but nothing asks for their requests
  await navTo(page, "Sites");
  const asked = (await native.calls("tunnel_requests")).length;
  await page.clock.runFor(4500);
  expect((await native.calls("tunnel_requests")).length).toBe(asked);
});

test("shares the selected site and stops a tunnel from its card", async ({ page, open }) => {
  const native = await open(scenario(), trafficFixture({}));
  await navTo(page, "Tunnels");
  await expect(
    page.getByText("No active tunnels. Share a site to get a public URL for demos or webhooks."),
  ).toBeVisible();
  await page.getByRole("combobox", { name: "Site to share" }).selectOption("blog");
  await page.getByPlaceholder("subdomain (optional)").fill("  demo ");
  await page.getByPlaceholder("basic auth user:pass (optional)").fill("   ");
  await page.getByRole("button", { name: "Share" }).click();
  await expect(page.locator(".toast")).toHaveText("Sharing blog → https://blog.share.example");
  expect((await native.calls("tunnel_start"))[0].args).toEqual({
    site: "blog",
    subdomain: "demo",
    basicAuth: null,
  });
  await expect(page.getByPlaceholder("subdomain (optional)")).toHaveValue("");
  const card = page.locator(".card");
  await expect(card).toContainText("https://blog.share.example");

  await card.getByRole("button", { name: "Stop" }).click();
  await expect(page.locator(".toast")).toHaveText("tunnel for blog.test stopped");
  expect((await native.calls("tunnel_stop"))[0].args).toEqual({ site: "blog.test" });
  await expect(card).toHaveCount(0);
});

test("↗ hands only http and https URLs to the opener", async ({ page, open }) => {
  const publicUrls = [
    "file:///etc/passwd",
    "smb://fileserver/share",
    "x-custom-app://run?cmd=erase",
    "https://blog.share.example",
  ];
  const native = await open(
    scenario(),
    trafficFixture({
      tunnels: publicUrls.map((public_url, i) => ({
        site: `site${i}.test`,
        public_url,
        started_at_ms: 0,
        request_count: 0,
      })),
    }),
  );
  await navTo(page, "Tunnels");
  const cards = page.locator(".card");
  await expect(cards).toHaveCount(publicUrls.length);
  // the web address last: once it has been sent, the others were passed over
  for (let i = 0; i < publicUrls.length; i++) await cards.nth(i).getByTitle("Open").click();
  await expect
    .poll(() => native.calls("open_url"))
    .toEqual([{ cmd: "open_url", args: { url: "https://blog.share.example" } }]);
});

test.describe("820×600", () => {
  test.use({ viewport: { width: 820, height: 600 } });

  test("the share fields show their whole placeholders", async ({ page, open }) => {
    await open(scenario());
    await navTo(page, "Tunnels");
    const fields = page.locator("form.share input");
    await expect(fields).toHaveCount(2);
    for (const field of await fields.all()) {
      const { text, need, have } = await field.evaluate((el) => {
        const input = el as HTMLInputElement;
        const style = getComputedStyle(input);
        const probe = document.createElement("span");
        // the font piece by piece: the shorthand reads empty once a font feature is set
        for (const name of [
          "font-family",
          "font-size",
          "font-weight",
          "font-style",
          "font-stretch",
        ])
          probe.style.setProperty(name, style.getPropertyValue(name));
        probe.style.whiteSpace = "pre";
        probe.style.position = "absolute";
        probe.textContent = input.placeholder;
        document.body.append(probe);
        const need = probe.getBoundingClientRect().width;
        probe.remove();
        const have =
          input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        return { text: input.placeholder, need, have };
      });
      expect(have, `"${text}" takes ${need}px`).toBeGreaterThanOrEqual(need);
    }
  });
});
