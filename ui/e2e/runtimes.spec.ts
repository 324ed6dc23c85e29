// The PHP and Node views against the scripted native side.
import { runtimesFixture } from "./fixtures/runtimes";
import { expect, scenario, test } from "./harness";
import { quietToast, toast } from "./toast";

const RUNTIMES = {
  php: [
    { major: "8.4", installed: true },
    { major: "8.3", installed: false },
  ],
  node: [
    { major: "22", installed: true, version: "22.11.0" },
    { major: "20", installed: false },
  ],
};

test("PHP and Node installs are busy while they run and read the list again", async ({
  page,
  open,
}) => {
  const php = [
    {
      version: "8.4",
      fpm_binary: "/opt/pelto/php/8.4/sbin/php-fpm",
      user_registered: false,
      variant: null,
      extension_summary: "58 extensions",
      missing_required: [],
    },
    {
      version: "8.3",
      fpm_binary: "/usr/local/sbin/php-fpm8.3",
      user_registered: true,
      variant: "zts",
      extension_summary: "41 extensions",
      missing_required: ["intl", "gd"],
    },
  ];
  const native = await open(scenario({ php }), runtimesFixture(RUNTIMES));
  await page.locator(".sidebar .nav-item", { hasText: "PHP" }).click();
  await expect(page.locator("main h1")).toHaveText("PHP runtimes");
  const php84 = page.locator("tr", { hasText: "PHP 8.4" });
  const php83 = page.locator("tr", { hasText: "PHP 8.3" });
  await expect(php84).toHaveText(/^PHP 8\.4\s*yes\s*Update$/);
  await expect(php83.locator("td").nth(1)).toHaveText("—");
  await expect(page.getByRole("table", { name: "Custom builds" })).toHaveText(
    /php@8\.3\s*\/usr\/local\/sbin\/php-fpm8\.3/,
  );
  await expect(page.getByRole("table", { name: "Extensions" }).locator(".missing")).toHaveText([
    "missing: intl, gd",
  ]);

  await native.override("php_install", { hold: true });
  await php83.getByRole("button", { name: "Install" }).click();
  await expect(php83.getByRole("button", { name: "Working…" })).toBeDisabled();
  await expect(php84.getByRole("button", { name: "Update" })).toBeEnabled();
  await native.release("php_install");
  await expect(toast(page)).toHaveText("PHP 8.3 installed");
  await expect(php83.getByRole("button", { name: "Update" })).toBeEnabled();
  await expect(php83.locator("td").nth(1)).toHaveText("yes");
  expect((await native.calls("php_install")).map((c) => c.args)).toEqual([
    { version: "8.3", variant: null },
  ]);

  await page.locator(".sidebar .nav-item", { hasText: "Node" }).click();
  await expect(page.locator("main h1")).toHaveText("Node.js");
  const node20 = page.locator("tr", { hasText: "Node 20" });
  await expect(page.locator("tr", { hasText: "Node 22" }).locator("td").nth(1)).toHaveText(
    "v22.11.0",
  );
  await quietToast(page);
  await native.override("node_install", { error: "download failed: 503" });
  await node20.getByRole("button", { name: "Install" }).click();
  await expect(toast(page)).toHaveText("download failed: 503");
  await expect(node20.getByRole("button", { name: "Install" })).toBeEnabled();
  await quietToast(page);
  await native.override("node_install", { hold: true });
  await node20.getByRole("button", { name: "Install" }).click();
  await expect(node20.getByRole("button", { name: "Working…" })).toBeDisabled();
  await native.release("node_install");
  await expect(toast(page)).toHaveText("Node 20 installed");
  await expect(node20.locator("td").nth(1)).toHaveText("v20.0.0");
});
