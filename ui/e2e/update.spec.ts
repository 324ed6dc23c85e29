// The update bar: the silent check's offer, the download's percent from the
// channel's events, and the install → daemon restart → relaunch order.
import type { Page } from "@playwright/test";
import { expect, scenario, test, type Native, type NativeFixture } from "./harness";
import type { Scenario } from "./fake-native";
import { updateFixture, type UpdateArg } from "./fixtures/update";

type Open = (s?: Scenario, ...fixtures: NativeFixture[]) => Promise<Native>;

const DOWNLOAD = "plugin:updater|download_and_install";
const OFFER = { rid: 7, version: "1.12.5" };

function openWith(open: Open, arg: Partial<UpdateArg> = {}): Promise<Native> {
  return open(scenario(), updateFixture({ offer: OFFER, ...arg }));
}

/** Sends events through the channel of the held download call, in order. */
async function send(page: Page, native: Native, events: object[], from = 0): Promise<void> {
  const [call] = await native.calls(DOWNLOAD);
  const channel = (call.args.onEvent as { channel: number }).channel;
  await page.evaluate(
    ([id, list, start]) =>
      list.forEach((event, i) =>
        (window as any).__peltoChannel(id, start + i, JSON.stringify(event)),
      ),
    [channel, events, from] as const,
  );
}

const started = (contentLength?: number) => ({
  event: "Started",
  data: contentLength === undefined ? {} : { contentLength },
});
const progress = (chunkLength: number) => ({ event: "Progress", data: { chunkLength } });
const finished = { event: "Finished" };

function warnings(page: Page): string[] {
  const seen: string[] = [];
  page.on("console", (message) => {
    if (message.type() === "warning") seen.push(message.text());
  });
  return seen;
}

test("the silent check offers an update; Later hides it", async ({ page, open }) => {
  await openWith(open);
  const bar = page.locator(".update-bar");
  await expect(bar).toHaveText(/⬆ Update available: v1\.12\.5\s*Later\s*Install & restart/);
  await expect(bar.locator("strong")).toHaveText("v1.12.5");
  await bar.getByRole("button", { name: "Later" }).click();
  await expect(bar).toHaveCount(0);
});

test("a silent check that finds nothing or fails shows nothing", async ({ page, open }) => {
  for (const arg of [{ offer: null }, { checkError: "could not download x: refused" }]) {
    const seen = warnings(page);
    const native = await openWith(open, arg);
    await expect.poll(async () => (await native.calls("plugin:updater|check")).length).toBe(1);
    await expect(page.locator(".sites")).toBeVisible();
    await expect(page.locator(".update-bar")).toHaveCount(0);
    await expect(page.locator(".toast")).toHaveCount(0);
    if ("checkError" in arg) {
      await expect.poll(() => seen).toContain("update check failed could not download x: refused");
    }
  }
});

test("the percent follows the channel's events", async ({ page, open }) => {
  const cases = [
    {
      what: "no length: 0% until Finished",
      events: [started(), progress(400), progress(600)],
      percent: "0%",
    },
    { what: "1 of 3 bytes", events: [started(3), progress(1)], percent: "33%" },
    { what: "5 of 1000 bytes", events: [started(1000), progress(5)], percent: "1%" },
  ];
  for (const c of cases) {
    const native = await openWith(open);
    await native.override(DOWNLOAD, { hold: true });
    await native.override("plugin:process|restart", { hold: true });
    const bar = page.locator(".update-bar");
    await bar.getByRole("button", { name: "Install & restart" }).click();
    await expect(bar, c.what).toHaveText("Downloading update… 0%");
    await send(page, native, c.events);
    await expect(bar, c.what).toHaveText(`Downloading update… ${c.percent}`);
    await send(page, native, [finished], c.events.length);
    await expect(bar, c.what).toHaveText("Downloading update… 100%");
    await native.release(DOWNLOAD);
    // Installed: the offer again while the application relaunches, its button busy.
    const install = bar.getByRole("button", { name: "Install & restart" });
    await expect(install).toBeDisabled();
    await expect
      .poll(async () =>
        (await native.calls())
          .map((call) => call.cmd)
          .filter((cmd) => [DOWNLOAD, "restart_daemon", "plugin:process|restart"].includes(cmd)),
      )
      .toEqual([DOWNLOAD, "restart_daemon", "plugin:process|restart"]);
    await install.click({ force: true });
    expect(await native.calls(DOWNLOAD)).toHaveLength(1);
  }
});

test("a failed daemon restart still relaunches", async ({ page, open }) => {
  const seen = warnings(page);
  const native = await openWith(open, { restartDaemonError: "daemon unreachable: refused" });
  await page.locator(".update-bar").getByRole("button", { name: "Install & restart" }).click();
  await expect.poll(async () => (await native.calls("plugin:process|restart")).length).toBe(1);
  expect(seen).toContain("daemon restart after update failed daemon unreachable: refused");
  await expect(page.locator(".update-bar")).not.toContainText("Update failed");
});

test("a failed relaunch or install leaves the bar in error until Dismiss", async ({
  page,
  open,
}) => {
  const cases = [
    {
      arg: { relaunchError: "could not restart Pelto: No such file or directory" },
      failure: "could not restart Pelto: No such file or directory",
    },
    {
      download: "the update package does not match its signature",
      failure: "the update package does not match its signature",
    },
  ];
  for (const c of cases) {
    const native = await openWith(open, c.arg ?? {});
    await native.override(DOWNLOAD, { hold: true });
    const bar = page.locator(".update-bar");
    await bar.getByRole("button", { name: "Install & restart" }).click();
    await native.release(DOWNLOAD, c.download);
    await expect(bar).toHaveText(new RegExp(`^⚠ Update failed: ${c.failure}\\s*Dismiss$`));
    await bar.getByRole("button", { name: "Dismiss" }).click();
    await expect(bar).toHaveText(/⬆ Update available: v1\.12\.5/);
    await expect(bar.getByRole("button", { name: "Install & restart" })).toBeEnabled();
  }
});
