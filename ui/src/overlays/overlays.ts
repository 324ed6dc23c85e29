// The overlays the shell can open, one at a time (`nav.overlay`): each
// one's component, drawn over the page inside a `Dialog`, or null while it
// is not built yet (its opener then shows nothing).
import type { Component } from "svelte";
import type { OverlayId } from "../lib/navigation.svelte";
import AboutDialog from "../views/dialogs/AboutDialog.svelte";
import NewSiteDialog from "../views/dialogs/NewSiteDialog.svelte";
import SettingsDialog from "../views/dialogs/SettingsDialog.svelte";
import Palette from "../views/palette/Palette.svelte";

export const OVERLAYS: Record<OverlayId, Component | null> = {
  palette: Palette,
  settings: SettingsDialog,
  newSite: NewSiteDialog,
  about: AboutDialog,
};
