import { flushSync, mount, tick, unmount } from "svelte";
import { afterEach, describe, expect, it } from "vitest";
import SitesTab from "./SitesTab.svelte";
import { makeApi } from "./lib/api";
import { systemClock } from "./lib/clock";
import { Shell } from "./lib/shell";
import { ShellStore } from "./lib/stores.svelte";
import { fakeNative } from "./testing/fake-invoke";
import { site } from "./testing/fixtures";

let mounted: Record<string, unknown> | null = null;
afterEach(() => {
  if (mounted) unmount(mounted);
  mounted = null;
  document.body.innerHTML = "";
});

function render(focused: string | null, filter = "") {
  const native = fakeNative({ tunnel_list: [], dev_list: [] });
  const app = new ShellStore();
  app.sites = [site("shop"), site("blog"), site("docs")];
  app.running = true;
  app.loading = false;
  app.focused = focused;
  app.filter = filter;
  const api = makeApi(native.invoke);
  const props = $state({ filterInput: undefined as HTMLInputElement | undefined });
  const shell = new Shell(app, {
    api,
    invoke: native.invoke,
    notify: () => {},
    clock: systemClock,
    remember: () => {},
    focusFilter: () => void tick().then(() => props.filterInput?.focus()),
  });
  const target = document.createElement("div");
  document.body.append(target);
  mounted = mount(SitesTab, {
    target,
    props: {
      app,
      shell,
      api,
      invoke: native.invoke,
      clock: systemClock,
      notify: () => {},
      remember: () => {},
      writeClipboard: async () => {},
      phpVersions: ["8.3"],
      subtitle: "Everything Pelto is serving on .test",
      get filterInput() {
        return props.filterInput;
      },
      set filterInput(el) {
        props.filterInput = el;
      },
    },
  });
  flushSync();
  return { app, target };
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
    const { app, target } = render("blog");
    const close = target.querySelector<HTMLButtonElement>(".chip-x")!;
    expect(close.title).toBe("Show all sites (esc)");
    expect(close.getAttribute("aria-label")).toBe("Show all sites");
    close.click();
    flushSync();
    await tick();
    const input = target.querySelector<HTMLInputElement>(".filter-input")!;
    expect(app.focused).toBeNull();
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
