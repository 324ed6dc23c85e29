// The dialogs' state lives as long as the page, not as long as the dialog
// is drawn: a dialog closed and opened again shows what the user left in it.
import type { App } from "../../lib/app";
import { appVersion } from "../../lib/native";
import { Newest } from "../../lib/newest.svelte";
import type { Invoke } from "../../lib/transport";
import { applyTheme, browserThemeEnv, readTheme } from "../../lib/theme";
import type { OverlayId } from "../../lib/shell.svelte";
import { NewSiteDialogState } from "./new-site-dialog.svelte";
import { SettingsDialogState } from "./settings-dialog.svelte";

/** The About dialog's version text, empty until read. */
export class AboutState {
  version = $state("");
  readonly #reads = new Newest();

  /** Reads the version while none is held; a failure leaves it empty, for the next opening to try again. */
  opened(invoke: Invoke): void {
    if (this.version !== "") return;
    void this.#reads.load(
      () => appVersion(invoke),
      (version) => (this.version = version),
    );
  }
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
