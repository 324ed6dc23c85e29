import { flushSync } from "svelte";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred, fakeNative, settle, type Deferred } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import { mountIn, testApp, unmountAll } from "../../testing/app";
import LogsView from "./LogsView.svelte";
import { REFRESH_MS } from "./logs";

afterEach(unmountAll);

const SOURCES = [
  { name: "nginx", path: "/var/log/nginx/error.log", kind: "service" },
  { name: "site-old", path: "/Users/me/site-old/storage/logs/laravel.log", kind: "laravel" },
  { name: "site", path: "/Users/me/site/storage/logs/laravel.log", kind: "laravel" },
];

const entry = (message: string) => ({ level: "INFO", datetime: "", message });

function render(sitePath: string | null) {
  const pending: { path: string; reply: Deferred<unknown> }[] = [];
  const native = fakeNative({
    log_sources: SOURCES,
    log_entries: (args: { path?: unknown }) => {
      const reply = deferred();
      pending.push({ path: args.path as string, reply });
      return reply.promise;
    },
  });
  const app = testApp(native);
  app.shell.running = true;
  if (sitePath !== null) app.nav.navSite = site("site", { path: sitePath });
  const target = mountIn(app, LogsView, {});
  return { app, native, target, pending };
}

async function view(target: HTMLElement) {
  await settle();
  flushSync();
  return {
    selected: target.querySelector(".source.selected .source-name")?.textContent ?? null,
    messages: [...target.querySelectorAll("tbody .message")].map((e) => e.textContent),
  };
}

describe("the Logs view", () => {
  it("opened for a site, selects that site's log and not its neighbour's", async () => {
    const { app, native, target } = render("/Users/me/site");
    expect((await view(target)).selected).toBe("site");
    expect(native.calls.filter((c) => c.cmd === "log_entries").map((c) => c.args)).toEqual([
      { path: "/Users/me/site/storage/logs/laravel.log", limit: 200 },
    ]);
    expect(app.toasts).toEqual([]);
  });

  it("falls back to the first source and says so when the site has no log", async () => {
    const { app, target } = render("/Users/me/elsewhere");
    expect((await view(target)).selected).toBe("nginx");
    expect(app.toasts).toEqual(["no log found in that site's folder yet"]);
  });

  it("drops a late answer for a source no longer selected", async () => {
    const { target, pending } = render(null);
    expect((await view(target)).selected).toBe("nginx");
    const site = [...target.querySelectorAll<HTMLButtonElement>(".source")][2];
    site.click();
    expect((await view(target)).selected).toBe("site");
    pending[1].reply.resolve([entry("from site")]);
    expect((await view(target)).messages).toEqual(["from site"]);
    pending[0].reply.resolve([entry("from nginx")]);
    expect((await view(target)).messages).toEqual(["from site"]);
  });

  it("keeps the newer entries when two readings of one source answer out of order", async () => {
    vi.useFakeTimers();
    try {
      const { target, pending } = render(null);
      await vi.advanceTimersByTimeAsync(REFRESH_MS);
      expect(pending.map((p) => p.path)).toEqual([SOURCES[0].path, SOURCES[0].path]);
      pending[1].reply.resolve([entry("newer")]);
      expect((await view(target)).messages).toEqual(["newer"]);
      pending[0].reply.resolve([entry("older")]);
      expect((await view(target)).messages).toEqual(["newer"]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("cuts a megabyte without a break in the table and shows it whole, in pieces, when chosen", async () => {
    const blob = "QUJD".repeat(256 * 1024);
    const { target, pending } = render(null);
    await view(target);
    pending[0].reply.resolve([{ ...entry(blob), context: blob }, entry("short")]);
    expect((await view(target)).messages).toEqual([blob.slice(0, 200) + "…", "short"]);

    target.querySelector<HTMLElement>("tbody tr")!.click();
    flushSync();
    const message = target.querySelector<HTMLElement>(".detail-message")!;
    const context = target.querySelector<HTMLElement>(".detail pre")!;
    expect([message.classList.contains("long"), message.children.length]).toEqual([true, 64]);
    expect([message.textContent === blob, context.textContent === blob]).toEqual([true, true]);

    target.querySelectorAll<HTMLElement>("tbody tr")[1].click();
    flushSync();
    expect([message.classList.contains("long"), message.textContent]).toEqual([false, "short"]);
  });
});
