// The dialogs' state lives as long as the page, not as long as the dialog
// is drawn: a dialog closed and opened again shows what the user left in it.
import { appVersion } from "../native";
import { Newest } from "../newest.svelte";
import type { Invoke } from "../transport";
import { applyTheme, browserThemeEnv, readTheme } from "../theme";
import type { DialogDeps } from "./deps";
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

/** The dialogs' states over the app's calls; `closer(id)` closes the overlay `id` while it is shown. */
export function createDialogStates(
  deps: Omit<DialogDeps, "onclose">,
  closer: (id: "settings" | "newSite") => () => void,
): DialogStates {
  return {
    settings: new SettingsDialogState({
      ...deps,
      readTheme: () => readTheme(browserThemeEnv()),
      applyTheme: (choice) => applyTheme(browserThemeEnv(), choice),
      onclose: closer("settings"),
    }),
    newSite: new NewSiteDialogState({ ...deps, onclose: closer("newSite") }),
    about: new AboutState(),
  };
}
