import { flushSync, tick } from "svelte";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeNative } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import { mountIn, testApp, unmountAll } from "../../testing/app";
import SitesPage from "./SitesPage.svelte";
import { PUBLIC_URL_COPIED } from "../../lib/copy";
import { SITES_POLL_MS } from "./sites-table.svelte";

afterEach(unmountAll);

function render(focused: string | null, filter = "", replies: Record<string, unknown> = {}) {
  const native = fakeNative({ tunnel_list: [], dev_list: [], ...replies });
  const app = testApp(native);
  const shell = app.shell;
  shell.sites = [site("shop"), site("blog"), site("docs")];
  shell.running = true;
  shell.loading = false;
  Object.assign(app.nav.filter, { focused, text: filter });
  const target = mountIn(app, SitesPage, {});
  return { app, shell, native, target, filter: app.nav.filter };
}

describe("Sites filter row", () => {
  it("in focus mode shows the chip, the fixed counter and the one site", () => {
    const { target } = render("blog");
    expect(target.querySelector(".focus-chip")?.textContent).toContain("Focused: blog.test");
    expect(target.querySelector(".count")?.textContent).toBe("1 of 3");
    expect(target.querySelector(".filter-input")).toBeNull();
    expect(
      [...target.querySelectorAll("tbody tr")].map((r) => r.getAttribute("data-site")),
    ).toEqual(["blog"]);
  });

  it("names the stored site while it is not in the list", () => {
    const { target } = render("gone");
    expect(target.querySelector(".focus-chip b")?.textContent).toBe("gone");
  });

  it("× ends focus mode and puts the keyboard focus in the emptied filter", async () => {
    const { filter, target } = render("blog");
    const close = target.querySelector<HTMLButtonElement>(".chip-x")!;
    expect(close.title).toBe("Show all sites (esc)");
    expect(close.getAttribute("aria-label")).toBe("Show all sites");
    close.click();
    flushSync();
    await tick();
    const input = target.querySelector<HTMLInputElement>(".filter-input")!;
    expect(filter.focused).toBeNull();
    expect(input.value).toBe("");
    expect(document.activeElement).toBe(input);
    expect(target.querySelectorAll("tbody tr")).toHaveLength(3);
  });

  it.each([
    ["", null, 3],
    ["   ", "3 of 3", 3],
    ["blog", "1 of 3", 1],
  ])("filter %j shows counter %j and %i rows", (filter, counter, rows) => {
    const { target } = render(null, filter);
    expect(target.querySelector(".count")?.textContent ?? null).toBe(counter);
    expect(target.querySelectorAll("tbody tr")).toHaveLength(rows);
  });
});

describe("Sites table poll", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("polls at once, every 2500 ms, and not after the table is gone", async () => {
    const { native } = render(null);
    const polls = () => native.commands().filter((c) => c === "tunnel_list").length;
    await vi.advanceTimersByTimeAsync(SITES_POLL_MS * 2);
    expect(polls()).toBe(3);
    unmountAll();
    await vi.advanceTimersByTimeAsync(SITES_POLL_MS * 2);
    expect(polls()).toBe(3);
  });
});

describe("public URL line", () => {
  const tunnels = [
    {
      site: "shop.test",
      public_url: "https://z.share.example",
      started_at_ms: 0,
      request_count: 0,
    },
  ];

  it.each([
    { refuses: false, toast: PUBLIC_URL_COPIED },
    { refuses: true, toast: "https://z.share.example" },
  ])("copies the URL; clipboard refuses: $refuses", async ({ refuses, toast }) => {
    const native = fakeNative({ tunnel_list: tunnels, dev_list: [] });
    const app = testApp(native, {
      clipboard: async () => {
        if (refuses) throw new Error("no");
      },
    });
    Object.assign(app.shell, { sites: [site("shop")], running: true, loading: false });
    const target = mountIn(app, SitesPage, {});
    await vi.waitFor(() => expect(target.querySelector(".share-url")).not.toBeNull());
    target.querySelector<HTMLButtonElement>(".share-url")!.click();
    await vi.waitFor(() => expect(app.toasts).toEqual([toast]));
    expect(app.copied).toEqual(["https://z.share.example"]);
  });
});
