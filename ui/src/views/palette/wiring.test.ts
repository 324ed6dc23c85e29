import { describe, expect, it, vi } from "vitest";
import type { Args } from "../../lib/transport";
import { fakeNative } from "../../testing/fake-invoke";
import { site } from "../../testing/fixtures";
import { testApp } from "../../testing/app";
import { actionsForApp, commandsFor } from "./wiring";

function setup() {
  const native = fakeNative({
    daemon_running: false,
    dev_list: [],
    tunnel_list: [],
    secure_site: (args: Args) => `Secured ${String(args.name)}.test`,
    restart_daemon: "daemon restarted: pid 42",
  });
  const app = testApp(native);
  return { app, native };
}

describe("the palette over the shell", () => {
  it("carries the site into the Requests, Database and Logs views", async () => {
    const { app } = setup();
    const shop = site("shop");
    const items = await actionsForApp(app)(shop);
    for (const [id, view] of [
      ["requests", "requests"],
      ["database", "database"],
      ["logs", "logs"],
    ]) {
      items.find((i) => i.id === id)!.run();
      expect([app.nav.tab, app.nav.navSite?.name]).toEqual([view, "shop"]);
    }
    commandsFor(app)
      .find((c) => c.id === "tab-services")!
      .run();
    expect([app.nav.tab, app.nav.navSite]).toEqual(["services", null]);
  });

  it("runs an action through the shell: its text as the toast, then a refresh", async () => {
    const { app, native } = setup();
    const items = await actionsForApp(app)(site("shop"));
    items.find((i) => i.id === "https")!.run();
    await vi.waitFor(() => expect(app.toasts).toEqual(["Secured shop.test"]));
    expect(native.calls.find((c) => c.cmd === "secure_site")!.args).toEqual({
      name: "shop",
      enable: true,
    });
    await vi.waitFor(() => expect(native.commands().at(-1)).toBe("daemon_running"));
  });

  it("opens the dialogs and restarts the daemon from the commands", async () => {
    const { app } = setup();
    const run = (id: string) =>
      commandsFor(app)
        .find((c) => c.id === id)!
        .run();
    run("settings");
    expect(app.nav.overlay).toBe("settings");
    run("new-site");
    expect(app.nav.overlay).toBe("newSite");
    run("restart");
    await vi.waitFor(() => expect(app.toasts).toEqual(["daemon restarted: pid 42"]));
  });
});
