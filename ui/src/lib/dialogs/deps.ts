// What a dialog's lasting state needs from the app context.
import type { Api } from "../api";
import type { Notify } from "../toast.svelte";

export interface DialogDeps {
  api: Api;
  notify: Notify;
  /** The native OK/Cancel question; true only on OK. */
  confirm: (message: string) => Promise<boolean>;
  /** The native folder picker: the chosen path, or null when cancelled. */
  pickFolder: (title: string) => Promise<string | null>;
  /** Closes the dialog when it is still the one shown. */
  onclose: () => void;
}
