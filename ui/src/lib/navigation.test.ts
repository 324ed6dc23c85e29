import { describe, expect, it } from "vitest";
import { fakeNative, settle } from "../testing/fake-invoke";
import { testApp } from "../testing/app";
import type { OverlayId } from "./navigation.svelte";

describe("the overlays", () => {
  // the overlay closed → whether the daemon's state is read again
  it.each([
    { id: "newSite", refreshes: true },
    { id: "settings", refreshes: false },
    { id: "palette", refreshes: false },
  ] as { id: OverlayId; refreshes: boolean }[])(
    "closing $id refreshes the shell: $refreshes",
    async (c) => {
      const native = fakeNative({ daemon_running: false });
      const app = testApp(native);
      app.nav.openOverlay(c.id);
      app.nav.closeOverlay();
      await settle();
      expect(app.nav.overlay).toBeNull();
      expect(native.commands().includes("daemon_running")).toBe(c.refreshes);
    },
  );

  it("a dialog's closer leaves another overlay open", () => {
    const app = testApp(fakeNative());
    const closeSettings = app.nav.closer("settings");
    app.nav.openOverlay("palette");
    closeSettings();
    expect(app.nav.overlay).toBe("palette");
    app.nav.openOverlay("settings");
    closeSettings();
    expect(app.nav.overlay).toBeNull();
  });
});
