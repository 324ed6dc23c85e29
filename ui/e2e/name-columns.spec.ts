// In the smallest window the column that names each row (Sites' host,
// Requests' path, Logs' message) keeps room for about 20 characters; the
// other columns give way first.
import type { Locator } from "@playwright/test";
import { logsFixture } from "./fixtures/logs";
import { navTo, trafficFixture } from "./fixtures/traffic";
import { expect, scenario, site, test } from "./harness";

test.use({ viewport: { width: 820, height: 600 } });

const NAME = "staging-shop-backend.test-and-more";

/** The width `chars` characters of `text` take in the element's own font, and the element's content width. */
const room = (l: Locator, chars: number) =>
  l.evaluate((el, chars) => {
    const style = getComputedStyle(el);
    const probe = document.createElement("span");
    // the font piece by piece: the shorthand reads empty once a font feature is set
    for (const name of ["font-family", "font-size", "font-weight", "font-style", "font-stretch"])
      probe.style.setProperty(name, style.getPropertyValue(name));
    probe.style.whiteSpace = "pre";
    probe.style.position = "absolute";
    probe.textContent = "staging-shop-backend.test-and-more".slice(0, chars);
    document.body.append(probe);
    const need = probe.getBoundingClientRect().width;
    probe.remove();
    const cell = el.closest("td") ?? el;
    const cs = getComputedStyle(cell);
    const have =
      cell.getBoundingClientRect().width - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    return { need: Math.round(need), have: Math.round(have) };
  }, chars);

async function expectRoom(l: Locator, what: string) {
  const { need, have } = await room(l, 20);
  expect(have, `${what}: ${have}px for 20 characters that take ${need}px`).toBeGreaterThanOrEqual(
    need,
  );
}

test("each row's name column keeps 20 characters at 820×600", async ({ page, open }) => {
  const T0 = Date.UTC(2026, 11, 17, 22, 34, 56, 789);
  const request = {
    id: 12345,
    epoch_ms: T0,
    site: "shopping",
    method: "OPTIONS",
    path: `/${NAME}/orders`,
    status: 404,
    duration_ms: 12345,
    https: true,
    time: "",
  };
  await open(
    scenario({
      sites: [
        site("staging-shop-backend", { driver: "wordpress", node: "20" }),
        site("grafana", { driver: "proxy", docker: true, docker_id: "4f2a9c", proxy_to: "x" }),
      ],
    }),
    trafficFixture({ requests: [request] }),
    logsFixture({
      sources: [{ name: "php-fpm", path: "/a", kind: "service" }],
      entries: {
        "/a": [{ level: "WARNING", datetime: "2026-12-17 10:00:03", message: `Slow ${NAME}` }],
      },
    }),
  );
  for (const row of await page.locator("table.sites tbody tr").all()) {
    await expectRoom(row.locator(".host a"), "Sites host");
  }
  await page.screenshot({ path: "test-results/name-columns-sites.png" });

  await navTo(page, "Requests");
  const entry = page.locator("table.requests tr.entry");
  await expect(entry).toHaveCount(1);
  await expectRoom(entry.locator("td.path"), "Requests path");
  // the live switch keeps its glyph and word on one line
  const pause = page.getByRole("button", { name: "⏸ Pause" });
  expect((await pause.boundingBox())!.height).toBeLessThan(40);
  await page.screenshot({ path: "test-results/name-columns-requests.png" });

  await navTo(page, "Logs");
  const message = page.locator(".entries tbody tr .message");
  await expect(message).toHaveCount(1);
  await expectRoom(message, "Logs message");
  await page.screenshot({ path: "test-results/name-columns-logs.png" });
});
