import { describe, expect, it, vi } from "vitest";
import { makeApi } from "../../lib/api";
import { deferred, failure, fakeNative } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import type { SiteStatus } from "../../lib/types";
import type { Item } from "./items";
import { Palette, type PaletteKey, type PaletteProps } from "./palette.svelte";

function key(
  k: string,
  extra: Partial<PaletteKey> = {},
): PaletteKey & { prevented: boolean; stopped: boolean } {
  const e = {
    key: k,
    ctrlKey: false,
    metaKey: false,
    caretAtEnd: true,
    prevented: false,
    stopped: false,
    preventDefault: () => void (e.prevented = true),
    stopPropagation: () => void (e.stopped = true),
    ...extra,
  };
  return e;
}

const item = (id: string, run = () => {}): Item => ({ id, label: id, run });

function setup(extra: Partial<PaletteProps> = {}) {
  const log: string[] = [];
  const props: PaletteProps = $state({
    sites: [site("shop"), site("blog"), site("docs")],
    fit: {},
    commands: [item("Settings", () => log.push("settings"))],
    actionsFor: async (s) => [item(`Focus ${s.name}`, () => log.push(`run ${s.name}`))],
    onclose: () => log.push("close"),
    onfocus: (s) => log.push(`focus ${s.name}`),
    onopen: (s) => log.push(`open ${s.name}`),
    ...extra,
  });
  const native = fakeNative({ site_activity: {}, request_log: [] });
  const palette = new Palette(() => props, {
    api: makeApi(native.invoke),
    picks: () => new Map(),
    now: () => 0,
    focusInput: () => {},
    revealSelected: () => {},
  });
  return { palette, props, log, native };
}

const titles = (p: Palette) => p.rows.map((r) => r.title);

describe("Palette", () => {
  it("reads the activity on opening: git for non-container sites, then 500 requests", async () => {
    const { palette, props, native } = setup();
    props.sites = [site("shop"), site("box", { docker: true })];
    native.replies.site_activity = { "/home/dev/Code/shop": 5 };
    native.replies.request_log = [{ site: "box", epoch_ms: 3 }];
    palette.opened();
    await vi.waitFor(() => expect(titles(palette)).toEqual(["shop.test", "box.test"]));
    expect(native.calls).toEqual([
      { cmd: "site_activity", args: { paths: ["/home/dev/Code/shop"] } },
      { cmd: "request_log", args: { site: null, limit: 500 } },
    ]);
  });

  it("keeps the other map when one activity read fails", async () => {
    const { palette, native } = setup();
    native.replies.site_activity = failure("boom");
    native.replies.request_log = [{ site: "blog", epoch_ms: 3 }];
    palette.opened();
    await vi.waitFor(() => expect(titles(palette)).toEqual(["blog.test"]));
  });

  it("moves with wrapping, picks with Enter and opens with a command key", () => {
    const { palette, log } = setup();
    palette.setQuery("test");
    expect(titles(palette)).toEqual(["shop.test", "blog.test", "docs.test"]);
    palette.keydown(key("ArrowUp"));
    expect(palette.selected).toBe(2);
    palette.keydown(key("n", { ctrlKey: true }));
    expect(palette.selected).toBe(0);
    palette.keydown(key("ArrowDown"));
    palette.keydown(key("Enter"));
    palette.keydown(key("Enter", { metaKey: true }));
    expect(log).toEqual(["focus blog", "close", "open blog", "close"]);
    palette.setQuery("sh");
    expect(palette.selected).toBe(0);
  });

  it("does nothing with the arrows and Enter when nothing is listed", () => {
    const { palette, log } = setup();
    palette.setQuery("zzz");
    const down = key("ArrowDown");
    palette.keydown(down);
    palette.keydown(key("Enter"));
    expect(palette.selected).toBe(0);
    expect(log).toEqual([]);
  });

  it("closes before running a command", () => {
    const { palette, log } = setup();
    palette.setQuery("> set");
    palette.keydown(key("Enter"));
    expect(log).toEqual(["close", "settings"]);
  });

  it("goes into actions with Tab or → at the end, and back with ← or Backspace", async () => {
    const { palette } = setup();
    palette.setQuery("blo");
    palette.keydown(key("ArrowRight", { caretAtEnd: false }));
    expect(palette.mode).toBe("sites");
    const tab = key("Tab");
    palette.keydown(tab);
    expect(tab.prevented).toBe(true);
    expect(palette.mode).toBe("actions");
    expect(palette.query).toBe("");
    await vi.waitFor(() => expect(titles(palette)).toEqual(["Focus blog"]));
    palette.keydown(key("Backspace"));
    expect(palette.mode).toBe("sites");
    expect(palette.query).toBe("blo");
    palette.keydown(key("ArrowRight"));
    expect(palette.actionsSite?.name).toBe("blog");
    palette.setQuery("x");
    const left = key("ArrowLeft");
    palette.keydown(left);
    expect(left.prevented).toBe(false);
    palette.setQuery("");
    palette.keydown(key("ArrowLeft"));
    expect(palette.mode).toBe("sites");
  });

  it("leaves Tab alone in commands mode", () => {
    const { palette } = setup();
    palette.setQuery(">");
    const tab = key("Tab");
    palette.keydown(tab);
    expect(tab.prevented).toBe(false);
    expect(palette.mode).toBe("commands");
  });

  it("Escape leaves actions mode first, then closes, never reaching the shell", () => {
    const { palette, log } = setup();
    palette.enterActions(site("shop"));
    const first = key("Escape");
    palette.keydown(first);
    expect(palette.mode).toBe("sites");
    expect(log).toEqual([]);
    const second = key("Escape");
    palette.keydown(second);
    expect(log).toEqual(["close"]);
    expect([first.stopped, second.stopped, first.prevented]).toEqual([true, true, true]);
  });

  it("shows Loading… with an empty list when the actions fail", async () => {
    const { palette } = setup({ actionsFor: () => Promise.reject("boom") });
    palette.enterActions(site("shop"));
    await Promise.resolve();
    expect(palette.actions).toEqual([]);
  });

  it("drops a late action list that belongs to another site", async () => {
    const lists = new Map<string, ReturnType<typeof deferred<Item[]>>>();
    const { palette, log } = setup({
      actionsFor: (s: SiteStatus) => {
        const d = deferred<Item[]>();
        lists.set(s.name, d);
        return d.promise;
      },
    });
    palette.enterActions(site("shop"));
    palette.leaveActions();
    palette.enterActions(site("blog"));
    lists.get("shop")!.resolve([item("Stop shop", () => log.push("ran shop"))]);
    await Promise.resolve();
    expect(palette.actions).toEqual([]);
    lists.get("blog")!.resolve([item("Focus blog")]);
    await vi.waitFor(() => expect(titles(palette)).toEqual(["Focus blog"]));
    palette.keydown(key("Enter"));
    expect(log).toEqual(["close"]);
    // Re-entering the same site ignores the list of the earlier entry too.
    palette.leaveActions();
    palette.enterActions(site("blog"));
    const stale = lists.get("blog")!;
    palette.leaveActions();
    palette.enterActions(site("blog"));
    stale.resolve([item("stale")]);
    await Promise.resolve();
    expect(palette.actions).toEqual([]);
  });

  it("keeps the selection on a listed row when a refresh shrinks the list", () => {
    const { palette, props, log } = setup();
    palette.setQuery("test");
    palette.keydown(key("ArrowUp"));
    expect(palette.selected).toBe(2);
    props.sites = [site("shop")];
    expect(palette.selected).toBe(0);
    palette.keydown(key("Enter"));
    expect(log).toEqual(["focus shop", "close"]);
  });
});
