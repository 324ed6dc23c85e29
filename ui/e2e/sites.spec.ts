import { expect, scenario, site, test } from "./harness";

const row = (page: import("@playwright/test").Page, name: string) =>
  page.locator(`table.sites tr[data-site="${name}"]`);

test("the sites table shows each kind of site", async ({ page, open }) => {
  await open();
  await expect(page.locator("main .subtitle")).toHaveText("Everything Pelto is serving on .test");
  await expect(page.locator("table.sites th")).toHaveText([
    "Host",
    "Driver",
    "PHP",
    "Node",
    "HTTPS",
    "Actions",
  ]);

  const shop = row(page, "shop");
  await expect(shop.locator(".host a")).toHaveAttribute("href", "https://shop.test");
  await expect(shop.locator(".fit-warn")).toHaveAttribute(
    "title",
    "Asks more of PHP 8.3 than it gives:\n• ext-intl is missing (laravel/framework, a/b, c/d)\n\npelto php check shop",
  );
  await expect(shop.locator(".badge")).toHaveText("laravel");
  await expect(shop.locator(".badge")).toHaveClass(/laravel/);
  await expect(shop.getByLabel("toggle https")).toHaveClass(/on/);
  await expect(shop.locator(".actions button")).toHaveText(["↗", "⚡", "🌍", "📁", "🗑"]);
  await expect(shop.getByLabel("Node version")).toHaveValue("20");

  // a PHP version unknown to the build list comes first and is selected
  const blog = row(page, "blog");
  await expect(blog.getByLabel("PHP version").locator("option")).toHaveText(["7.4", "8.3", "8.2"]);
  await expect(blog.getByLabel("PHP version")).toHaveValue("7.4");
  await expect(blog.getByLabel("Node version")).toHaveValue("");
  await expect(blog.getByLabel("Node version").locator("option")).toHaveText(["—", "22", "20"]);
  await expect(blog.locator(".host .detail")).toHaveText("/home/dev/Sites/blog");

  const api = row(page, "api");
  await expect(api.locator("td").nth(2)).toHaveText("—");
  await expect(api.locator("td").nth(3)).toHaveText("—");
  await expect(api.locator(".actions button")).toHaveText(["↗", "🌍", "📁", "🗑"]);
  await expect(api.getByLabel("toggle https")).toBeVisible();

  const grafana = row(page, "grafana");
  await expect(grafana.locator(".badge")).toHaveText("🐳 docker");
  await expect(grafana.locator(".host .detail")).toHaveText("🐳 127.0.0.1:3001");
  await expect(grafana.getByTitle("Served over HTTPS by Pelto")).toHaveText("🔒");
  await expect(grafana.locator(".actions button")).toHaveText(["↗", "🌍", "↻", "⏹"]);
});

test("a filter with no match shows the line, and Clear brings every site back", async ({
  page,
  open,
}) => {
  await open();
  const filter = page.getByPlaceholder("Filter by name, path, driver or PHP…   /  or  ⌘F");
  await page.keyboard.press("/");
  await expect(filter).toBeFocused();
  await filter.fill("wordpress 7.4");
  await expect(page.locator(".site-filter .count")).toHaveText("1 of 5");
  await expect(page.locator("table.sites tbody tr")).toHaveCount(1);

  await filter.fill("zzz  top");
  await expect(page.locator(".no-match")).toHaveText("No site matches “zzz  top”. Clear");
  await expect(page.locator("table.sites")).toHaveCount(0);
  await page.getByRole("button", { name: "Clear" }).click();
  await expect(filter).toHaveValue("");
  await expect(filter).toBeFocused();
  await expect(page.locator("table.sites tbody tr")).toHaveCount(5);
  await expect(page.locator(".site-filter .count")).toHaveCount(0);

  // "/" typed into the field is typed; Escape in the field empties it and leaves it
  await filter.pressSequentially("docs/");
  await expect(filter).toHaveValue("docs/");
  await filter.press("Escape");
  await expect(filter).toHaveValue("");
  await expect(filter).not.toBeFocused();
});

test("securing and isolating a site show the daemon's message and refresh", async ({
  page,
  open,
}) => {
  const native = await open();
  const blog = row(page, "blog");
  await blog.getByLabel("toggle https").click();
  await expect(page.locator(".toast")).toHaveText("Secured blog.test");
  await expect(blog.getByLabel("toggle https")).toHaveClass(/on/);
  expect(await native.calls("secure_site")).toEqual([
    { cmd: "secure_site", args: { name: "blog", enable: true } },
  ]);

  await blog.getByLabel("PHP version").selectOption("8.2");
  await expect(page.locator(".toast")).toHaveText("blog now uses PHP 8.2");
  await expect(blog.getByLabel("PHP version").locator("option")).toHaveText(["8.3", "8.2"]);
  await expect(blog.getByLabel("PHP version")).toHaveValue("8.2");
  expect(await native.calls("isolate_site")).toEqual([
    { cmd: "isolate_site", args: { name: "blog", version: "8.2" } },
  ]);

  await row(page, "shop").getByLabel("Node version").selectOption("");
  await expect(page.locator(".toast")).toHaveText("shop uses the default Node");
  expect((await native.calls("site_node"))[0].args).toEqual({ name: "shop", version: null });
});

test("a failing action shows the native text unchanged", async ({ page, open }) => {
  const native = await open();
  const text = "daemon unreachable: Connection refused (os error 111)";
  await native.override("secure_site", { error: text });
  await row(page, "docs").getByLabel("toggle https").click();
  await expect(page.locator(".toast")).toHaveText(text);
  await expect(row(page, "docs").getByLabel("toggle https")).not.toHaveClass(/on/);
});

test("sharing copies the public URL and the dev button is busy while it runs", async ({
  page,
  open,
}) => {
  const native = await open();
  const docs = row(page, "docs");
  await docs.getByTitle("Share publicly").click();
  await expect(page.locator(".toast")).toHaveText(
    "Sharing docs.test → https://docs.share.example (copied)",
  );
  await expect(docs.locator(".share-url")).toHaveText("🌍 https://docs.share.example");
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    "https://docs.share.example",
  );
  expect((await native.calls("tunnel_start"))[0].args).toEqual({
    site: "docs",
    subdomain: null,
    basicAuth: null,
  });

  await native.override("dev_start", { hold: true });
  const dev = docs.getByTitle("Run dev (Vite + queue worker)");
  await dev.click();
  await expect(dev).toBeDisabled();
  await native.release("dev_start");
  await expect(page.locator(".toast")).toHaveText("dev started for docs");
  await expect(docs.getByTitle("Dev running (Vite + queue) — click to stop")).toBeEnabled();
});

test("removing a site asks first; Cancel sends nothing", async ({ page, open }) => {
  const native = await open(scenario({ dialogAnswer: "Cancel" }));
  await row(page, "docs").getByTitle("Remove from list (keeps files)").click();
  await expect.poll(() => native.calls("plugin:dialog|message")).toHaveLength(1);
  expect(await native.calls("forget_site")).toEqual([]);
  await native.override("plugin:dialog|message", { value: "Ok" });
  await row(page, "docs").getByTitle("Remove from list (keeps files)").click();
  await expect(page.locator(".toast")).toHaveText("forgot docs");
  await expect(row(page, "docs")).toHaveCount(0);
});

test("with no sites the table says how to park one, whatever the filter", async ({
  page,
  open,
}) => {
  await open(scenario({ sites: [], fit: [] }));
  await expect(page.locator("main .empty")).toHaveText(
    "No sites yet. Park a directory from the CLI: pelto park ~/Code",
  );
  await page.getByRole("textbox").fill("zzz");
  await expect(page.locator("main .empty")).toContainText("No sites yet.");
});

test("the host link opens the site through the native side and records the pick", async ({
  page,
  open,
}) => {
  const native = await open();
  await row(page, "shop").locator(".host a").click();
  await expect
    .poll(() => native.calls("open_url"))
    .toEqual([{ cmd: "open_url", args: { url: "https://shop.test" } }]);
  expect(new URL(page.url()).pathname).toBe("/");
  const picks = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("pelto.palette.picked")!),
  );
  expect(Object.keys(picks)).toEqual(["shop"]);
  await row(page, "docs").getByTitle("Reveal folder").click();
  await expect
    .poll(() => native.calls("open_path"))
    .toEqual([{ cmd: "open_path", args: { path: "/home/dev/Code/docs" } }]);
});

test("Reveal folder hands only absolute paths to the opener, from the table and the palette", async ({
  page,
  open,
}) => {
  const native = await open(
    scenario({
      sites: [
        site("loose", { path: "Code/loose" }),
        site("dashed", { path: "-rf" }),
        site("docs", { driver: "static" }),
      ],
      fit: [],
    }),
  );
  // the absolute path last: once it has been sent, the others were passed over
  for (const name of ["loose", "dashed", "docs"])
    await row(page, name).getByTitle("Reveal folder").click();
  const docs = [{ cmd: "open_path", args: { path: "/home/dev/Code/docs" } }];
  await expect.poll(() => native.calls("open_path")).toEqual(docs);

  const palette = page.getByRole("dialog", { name: "Go to site" });
  for (const name of ["loose", "docs"]) {
    await page.keyboard.press("Control+k");
    await palette.getByLabel("Search").fill(name);
    await palette.getByLabel("Search").press("Tab");
    await palette.getByLabel("Search").fill("reveal");
    await palette.getByLabel("Search").press("Enter");
    await expect(palette).toHaveCount(0);
  }
  await expect.poll(() => native.calls("open_path")).toEqual([...docs, ...docs]);
});
