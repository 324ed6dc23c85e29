// The dialogs' state lives as long as the page, not as long as the dialog
// is drawn: a dialog closed and opened again shows what the user left in it.
import type { App } from "../../lib/app";
import { applyTheme, browserThemeEnv, readTheme } from "../../lib/theme";
import type { OverlayId } from "../../lib/shell.svelte";
import { NewSiteDialogState } from "./new-site-dialog.svelte";
import { SettingsDialogState } from "./settings-dialog.svelte";

/** The About dialog's version text, empty until read. */
export class AboutState {
  version = $state("");
}

export interface DialogStates {
  settings: SettingsDialogState;
  newSite: NewSiteDialogState;
  about: AboutState;
}

const states = new WeakMap<App, DialogStates>();

/** Closes the overlay when it is still the one shown. */
export function closer(app: App, id: OverlayId): () => void {
  return () => {
    if (app.shell.overlay === id) app.shell.closeOverlay();
  };
}

export function dialogStates(app: App): DialogStates {
  let found = states.get(app);
  if (found) return found;
  found = {
    settings: new SettingsDialogState({
      ...app,
      readTheme: () => readTheme(browserThemeEnv()),
      applyTheme: (choice) => applyTheme(browserThemeEnv(), choice),
      onclose: closer(app, "settings"),
    }),
    newSite: new NewSiteDialogState({
      ...app,
      onclose: closer(app, "newSite"),
    }),
    about: new AboutState(),
  };
  states.set(app, found);
  return found;
}
