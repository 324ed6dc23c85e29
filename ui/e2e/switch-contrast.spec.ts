// An off switch stands out from its card in both themes: its track's edge
// (its ring, or its fill without one) and its knob each reach a contrast of
// 3:1 against the card.
import type { Locator } from "@playwright/test";
import { toolsFixture } from "./fixtures/tools";
import { navTo } from "./fixtures/traffic";
import { expect, scenario, test } from "./harness";

/** The contrast ratio of two rgb() colours. */
function contrast(a: string, b: string): number {
  const luminance = (rgb: string) => {
    const [r, g, b] = (rgb.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** The switch's track edge and knob colours and the colour of the card behind it. */
const colours = (toggle: Locator) =>
  toggle.evaluate((el) => {
    const own = getComputedStyle(el);
    let card: Element | null = el.parentElement;
    while (card && getComputedStyle(card).backgroundColor === "rgba(0, 0, 0, 0)") {
      card = card.parentElement;
    }
    return {
      track: own.boxShadow.match(/rgba?\([^)]*\)/)?.[0] ?? own.backgroundColor,
      knob: getComputedStyle(el, "::after").backgroundColor,
      card: card ? getComputedStyle(card).backgroundColor : "",
    };
  });

for (const theme of ["dark", "light"]) {
  test(`${theme}: an off switch, large and small, stands out from its card`, async ({
    page,
    open,
  }) => {
    await page.addInitScript((t) => localStorage.setItem("pelto-theme", t), theme);
    await open(
      scenario(),
      toolsFixture({
        xdebug: {
          enabled: false,
          port: 9010,
          builds: [{ version: "8.3", availability: "ready", ready: true }],
        },
      }),
    );
    const switches: Locator[] = [page.locator("table.sites .toggle:not(.on)").first()];
    await expect(switches[0]).toBeVisible();
    const small = await colours(switches[0]);
    await navTo(page, "Tools");
    const large = page.getByRole("switch", { name: "Toggle Xdebug" });
    await expect(large).toHaveAttribute("aria-checked", "false");
    for (const [name, c] of [
      ["small", small],
      ["large", await colours(large)],
    ] as const) {
      expect(
        contrast(c.track, c.card),
        `${name} track ${c.track} on ${c.card}`,
      ).toBeGreaterThanOrEqual(3);
      expect(
        contrast(c.knob, c.card),
        `${name} knob ${c.knob} on ${c.card}`,
      ).toBeGreaterThanOrEqual(3);
    }
  });
}
