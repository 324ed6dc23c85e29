// The Doctor view against the scripted native side.
import { doctorFixture } from "./fixtures/doctor";
import { expect, scenario, test } from "./harness";
import type { CheckStatus } from "../src/lib/types";

test("doctor marks each status", async ({ page, open }) => {
  await open(
    scenario(),
    doctorFixture({
      diagnostics: [
        { check: "DNS resolver", status: "pass", detail: "*.test resolves to 127.0.0.1" },
        { check: "Port 80", status: "warn", detail: "in use by another process" },
        { check: "CA trusted", status: "fail", detail: "run pelto trust" },
        // a status this page does not know
        { check: "Disk", status: "unknown" as CheckStatus, detail: "<b>not html</b>" },
      ],
    }),
  );
  await page.locator(".sidebar .nav-item", { hasText: "Doctor" }).click();
  await expect(page.locator("main h1")).toHaveText("Doctor");
  await expect(page.locator(".diag .mark")).toHaveText(["✓", "!", "✗", "✗"]);
  await expect(page.locator(".diag .check")).toHaveText([
    "DNS resolver",
    "Port 80",
    "CA trusted",
    "Disk",
  ]);
  await expect(page.locator(".diag .detail").nth(3)).toHaveText("<b>not html</b>");
});
