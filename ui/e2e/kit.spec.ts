// The pieces every view is built on, seen from the browser: a view's own
// fixture answers its commands, and the page clock drives its poll.
import { expect, scenario, test } from "./harness";
import { tunnelsFixture } from "./fixtures/tunnels";

test("a fixture answers the view's commands; the page clock drives its poll", async ({
  page,
  open,
}) => {
  await page.clock.install();
  const tunnel = {
    site: "docs.test",
    public_url: "https://fixture.share.example",
    started_at_ms: 0,
    request_count: 0,
  };
  const native = await open(scenario(), tunnelsFixture({ tunnels: [tunnel] }));
  const docs = page.locator('table.sites tr[data-site="docs"]');
  await expect(docs.locator(".share-url")).toHaveText("🌍 https://fixture.share.example");
  // From here on time moves only when the test says so.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  const polls = async () => (await native.calls("tunnel_list")).length;
  const before = await polls();
  await page.clock.runFor(2500);
  expect(await polls()).toBe(before + 1);
  await page.clock.runFor(2500);
  expect(await polls()).toBe(before + 2);

  await docs.getByTitle(/click to stop/).click();
  await expect(page.locator(".toast")).toHaveText("tunnel for docs.test stopped");
  await expect(docs.locator(".share-url")).toHaveCount(0);
});
