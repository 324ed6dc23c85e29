#!/usr/bin/env node
// `npm test`: builds the page, checks the built folder, runs the linters
// (Prettier, svelte-check with warnings as errors), the logic tests and the
// browser tests; exits non-zero when any of them fails.
import { spawnSync } from "node:child_process";

const steps = [
  ["build", "npx", ["vite", "build", "--logLevel", "warn"]],
  ["dist check", "node", ["scripts/check-dist.mjs"]],
  ["lint", "npm", ["run", "--silent", "lint"]],
  ["logic tests", "npx", ["vitest", "run"]],
  ["browser tests", "npx", ["playwright", "test"]],
];

const failed = [];
for (const [name, command, args] of steps) {
  console.log(`=== ${name}`);
  const { status } = spawnSync(command, args, { stdio: "inherit" });
  if (status !== 0) {
    failed.push(name);
    if (name === "build") break;
  }
}
if (failed.length) {
  console.error(`page tests failed: ${failed.join(", ")}`);
  process.exit(1);
}
console.log("page tests passed");
