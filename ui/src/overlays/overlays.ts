// The overlays the shell can open, one at a time (`shell.overlay`): each
// one's component, drawn over the page inside a `Dialog`, or null while it
// is not built yet (its opener then shows nothing).
import type { Component } from "svelte";
import type { OverlayId } from "../lib/shell.svelte";

export const OVERLAYS: Record<OverlayId, Component | null> = {
  palette: null,
  settings: null,
  newSite: null,
  about: null,
};
