// Walking a closed select with the arrow keys changes nothing until the pick
// is confirmed. WebKitGTK fires `change` for each arrow key on a closed
// select; Chromium does not, so the test fires it after each press.
import type { Locator, Page } from "@playwright/test";
import { expect, scenario, site, test } from "./harness";

const row = (page: Page, name: string) => page.locator(`table.sites tr[data-site="${name}"]`);

/** An arrow press on the closed select, with the `change` WebKitGTK fires for it. */
async function arrow(select: Locator, key: "ArrowDown" | "ArrowUp") {
  await select.press(key);
  await select.dispatchEvent("change");
}

const open = (o: any) =>
  o(
    scenario({
      php: [{ version: "8.4" }, { version: "8.3" }, { version: "8.2" }],
      sites: [site("blog", { php: "8.4", node: "22" }), site("docs", { php: "8.3" })],
    }),
  );

test("two arrow presses on the PHP select send nothing until Enter, then one call", async ({
  page,
  open: o,
}) => {
  const native = await open(o);
  const php = row(page, "blog").getByRole("combobox", { name: "PHP version of blog", exact: true });
  await expect(php).toHaveValue("8.4");
  await php.focus();
  await arrow(php, "ArrowDown");
  await arrow(php, "ArrowDown");
  await expect(php).toHaveValue("8.2");
  expect(await native.calls("isolate_site")).toEqual([]);

  await php.press("Enter");
  await expect(page.locator(".toast")).toHaveText("blog now uses PHP 8.2");
  // leaving the select afterwards sends nothing more
  await php.press("Tab");
  await php.focus();
  await php.press("Enter");
  expect(await native.calls("isolate_site")).toEqual([
    { cmd: "isolate_site", args: { name: "blog", version: "8.2" } },
  ]);
});

test("leaving the select confirms the value reached; walking back to it sends nothing", async ({
  page,
  open: o,
}) => {
  const native = await open(o);
  const node = row(page, "blog").getByRole("combobox", {
    name: "Node version of blog",
    exact: true,
  });
  await expect(node).toHaveValue("22");
  await node.focus();
  await arrow(node, "ArrowDown");
  await arrow(node, "ArrowUp");
  await node.press("Tab");
  expect(await native.calls("site_node")).toEqual([]);

  await node.focus();
  await arrow(node, "ArrowUp");
  await arrow(node, "ArrowUp");
  expect(await native.calls("site_node")).toEqual([]);
  await node.press("Tab");
  await expect(page.locator(".toast")).toHaveText("blog uses the default Node");
  expect(await native.calls("site_node")).toEqual([
    { cmd: "site_node", args: { name: "blog", version: null } },
  ]);
});

test("a pick made with the pointer in the open list acts at once", async ({ page, open: o }) => {
  const native = await open(o);
  const php = row(page, "docs").getByRole("combobox", { name: "PHP version of docs", exact: true });
  // the press that opens the list, then the engine's pick in it
  await php.dispatchEvent("mousedown");
  await php.evaluate((select: HTMLSelectElement) => {
    select.value = "8.4";
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await expect(page.locator(".toast")).toHaveText("docs now uses PHP 8.4");
  expect(await native.calls("isolate_site")).toEqual([
    { cmd: "isolate_site", args: { name: "docs", version: "8.4" } },
  ]);
});
