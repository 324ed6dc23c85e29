import { defineConfig } from "vitest/config";
import { svelte } from "@sveltejs/vite-plugin-svelte";

// Times are shown in the local zone: pin one with a 45-minute offset and a
// non-English locale so the formatters are tested against both.
process.env.TZ = "Asia/Kathmandu";
process.env.LANG = "de_DE.UTF-8";
process.env.LC_ALL = "de_DE.UTF-8";

export default defineConfig({
  plugins: [svelte()],
  resolve: { conditions: ["browser"] },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "scripts/**/*.test.ts"],
    env: { TZ: "Asia/Kathmandu", LANG: "de_DE.UTF-8", LC_ALL: "de_DE.UTF-8" },
  },
});
