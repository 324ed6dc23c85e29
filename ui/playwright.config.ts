import { existsSync } from "node:fs";
import { defineConfig } from "@playwright/test";

// The tests under e2e/command-layer drive the real command layer through the
// C++ build's test drivers. `make test` builds them before the page's tests
// run, so there they always run; a checkout without a C++ build runs only the
// tests against the in-page stand-in.
const drivers = ["../build/pelto-bridge", "../build/fake-daemon"];
const withCommandLayer = drivers.every((path) => existsSync(new URL(path, import.meta.url)));
if (!withCommandLayer && process.env.TEST_WORKER_INDEX === undefined) {
  console.log(`command-layer tests skipped: ${drivers.join(" and ")} not built`);
}

// Debian's Chromium, headless, with no background traffic; every test gets
// a browser context of its own on a fresh temporary profile.
export default defineConfig({
  testDir: "e2e",
  outputDir: "test-results",
  timeout: 30_000,
  expect: { timeout: 5_000 },
  workers: 2,
  fullyParallel: true,
  reporter: [["list"]],
  projects: [
    { name: "page", testIgnore: "command-layer/**" },
    ...(withCommandLayer
      ? [{ name: "command-layer", testMatch: "command-layer/**/*.spec.ts" }]
      : []),
  ],
  use: {
    headless: true,
    viewport: { width: 1100, height: 720 },
    permissions: ["clipboard-read", "clipboard-write"],
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
  },
});
