import { flushSync } from "svelte";
import { afterEach, expect, it } from "vitest";
import type { Args } from "../../lib/transport";
import { fakeNative } from "../../testing/fake-invoke";
import { mountIn, testApp, unmountAll } from "../../testing/app";
import { site } from "../../testing/fixtures";
import DatabaseView from "./DatabaseView.svelte";

afterEach(unmountAll);

const conn = (key: string) => ({
  key,
  label: key,
  engine: "mysql",
  database: key,
  environment: "Local",
  is_prod: false,
});

const settle = async () => {
  for (let i = 0; i < 5; i++) await new Promise((r) => setTimeout(r));
  flushSync();
};

const cases: [string, string | null, string, string[]][] = [
  ["the site the view was opened for", "blog", "blog", []],
  [
    "a site without a database: toast, then the first",
    "docs",
    "shop",
    ["docs has no database in its .env"],
  ],
  ["opened from the sidebar", null, "shop", []],
];
it.each(cases)("chooses %s", async (_, navSite, chosen, toasts) => {
  const native = fakeNative({
    db_connections: [conn("shop"), conn("blog")],
    db_tables: (args: Args) => [`${String(args.key)}_table`],
  });
  const app = testApp(native);
  app.nav.navSite = navSite === null ? null : site(navSite);
  const view = mountIn(app, DatabaseView, {});
  await settle();
  // a later change of the shell's site does not move the view
  app.nav.navSite = site("shop");
  await settle();
  expect(native.calls.map((c) => [c.cmd, c.args])).toEqual([
    ["db_connections", {}],
    ["db_tables", { key: chosen }],
  ]);
  expect(view.querySelector(".connections .active .label")?.textContent).toBe(chosen);
  expect(view.querySelector(".tables button")?.textContent).toBe(`${chosen}_table`);
  expect(app.toasts).toEqual(toasts);
});
