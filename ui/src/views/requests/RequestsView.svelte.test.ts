import { flushSync } from "svelte";
import { afterEach, describe, expect, it, vi } from "vitest";
import { mountIn, testApp, unmountAll } from "../../testing/app";
import { fakeNative, settle } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import { requestEntry } from "../../testing/traffic-records";
import RequestsView from "./RequestsView.svelte";

afterEach(() => {
  unmountAll();
  vi.useRealTimers();
});

function render(navSite: string | null) {
  vi.useFakeTimers();
  const log = [requestEntry(2, { site: "blog" }), requestEntry(1, { site: "blog" })];
  const native = fakeNative({
    request_log: () => structuredClone(log),
    sql_capture_status: { enabled: false, note: "off" },
  });
  const app = testApp(native);
  app.shell.sites = [site("shop"), site("blog")];
  app.shell.running = true;
  app.nav.navSite = navSite === null ? null : site(navSite);
  const target = mountIn(app, RequestsView, {});
  return { native, target };
}

describe("Requests view", () => {
  it.each([
    ["blog", "blog"],
    [null, null],
  ])("opened for site %s, filters by %s from the first call", async (nav, sent) => {
    const { native, target } = render(nav);
    await settle();
    flushSync();
    expect(native.calls.slice(0, 2)).toEqual([
      { cmd: "request_log", args: { site: sent, limit: 200 } },
      { cmd: "sql_capture_status", args: {} },
    ]);
    expect(target.querySelector("select")!.value).toBe(nav ?? "");
  });

  it("leaves the rows alone when a poll brings the same entries", async () => {
    const { native, target } = render(null);
    await settle();
    flushSync();
    expect(target.querySelectorAll("tr.entry")).toHaveLength(2);
    let changes = 0;
    new MutationObserver((records) => (changes += records.length)).observe(target, {
      subtree: true,
      childList: true,
      characterData: true,
      attributes: true,
    });
    for (let i = 0; i < 3; i++) {
      vi.advanceTimersByTime(1000);
      await settle();
      flushSync();
    }
    await Promise.resolve();
    expect(native.calls.filter((c) => c.cmd === "request_log")).toHaveLength(4);
    expect(changes).toBe(0);
  });
});
