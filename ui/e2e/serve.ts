// Serves the built page from ui/dist through a route on a loopback origin:
// nothing leaves the browser, every other request is refused.
import { existsSync, readFileSync } from "node:fs";
import { dirname, extname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import type { BrowserContext } from "@playwright/test";

export const ORIGIN = "http://127.0.0.1:4790";
const HERE = dirname(fileURLToPath(import.meta.url));
export const DIST = resolve(HERE, "../dist");

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
};

/**
 * Serves ui/dist on ORIGIN to every page of the context and refuses every
 * other request; the paths served are appended to `served`.
 */
export async function serveDist(context: BrowserContext, served: string[] = []): Promise<void> {
  if (!existsSync(join(DIST, "index.html")))
    throw new Error("ui/dist is missing: run `npm run build`");
  await context.route("**/*", async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== ORIGIN) return route.abort();
    const path = url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname);
    const file = join(DIST, path);
    if (!file.startsWith(DIST) || !existsSync(file)) return route.fulfill({ status: 404 });
    served.push(path);
    return route.fulfill({
      status: 200,
      contentType: TYPES[extname(file)] ?? "application/octet-stream",
      body: readFileSync(file),
    });
  });
}
