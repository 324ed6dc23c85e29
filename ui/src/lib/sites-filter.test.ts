import { describe, expect, it } from "vitest";
import { fakeNative } from "../testing/fake-invoke";
import { status } from "../testing/fixtures";
import { site } from "../testing/fixtures";
import { testApp } from "../testing/app";
import { readPicks } from "./picks";
import { SitesFilter } from "./sites-filter.svelte";

function setup(state: Partial<Pick<SitesFilter, "text" | "focused">> = {}) {
  const filterFocus: boolean[] = [];
  const filter = Object.assign(
    new SitesFilter({ focusInput: (select) => filterFocus.push(select) }),
    state,
  );
  return { filter, filterFocus };
}

describe("the Sites filter", () => {
  it("focus_site records the pick, narrows the list and shows the Sites tab", () => {
    const app = testApp(fakeNative());
    app.nav.tab = "logs";
    app.nav.filter.text = "abc";
    app.nav.focusSite(site("shop"));
    expect([app.nav.tab, app.nav.filter.focused, app.nav.filter.text]).toEqual([
      "sites",
      "shop",
      "",
    ]);
    expect([...readPicks(app.storage).keys()]).toEqual(["shop"]);
  });

  it("clear_focus empties the filter and puts the keyboard focus in it", () => {
    const { filter, filterFocus } = setup({ focused: "a", text: "x" });
    filter.clearFocus();
    expect([filter.focused, filter.text]).toEqual([null, ""]);
    expect(filterFocus).toEqual([false]);
  });

  // the sites after a read, and whether it is still loading → the focus kept
  it.each([
    { sites: [site("alpha")], loading: false, focused: "alpha" },
    { sites: [site("beta")], loading: true, focused: "alpha" },
    { sites: [site("beta")], loading: false, focused: null },
    { sites: [], loading: false, focused: null }, // the daemon seen down
  ])("a focused site that disappears ends focus mode once read: $focused", (c) => {
    const { filter } = setup({ focused: "alpha" });
    filter.settle(c.sites, c.loading);
    expect(filter.focused).toBe(c.focused);
  });

  it("a focused site that disappears ends focus mode when the refresh ends", async () => {
    const native = fakeNative({
      daemon_running: true,
      get_status: status(),
      list_sites: [site("alpha")],
      php_list: [],
      node_list: [],
      site_fit: [],
    });
    const app = testApp(native);
    const filter = app.nav.filter;
    filter.focus("alpha");
    await app.shell.refresh();
    expect(filter.focused).toBe("alpha");
    native.replies.list_sites = [site("beta")];
    await app.shell.refresh();
    expect(filter.focused).toBeNull();
  });
});
