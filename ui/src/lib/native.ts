// Calls to the desktop shell's own facilities, made through the same
// `invoke` under their plugin names.
import type { Invoke } from "./transport";

export const PARK_PICKER_TITLE = "Choose a directory to park";

/** The folder picker: the chosen path, or null when the user cancelled. */
export async function pickFolder(invoke: Invoke, title: string): Promise<string | null> {
  const chosen = await invoke("plugin:dialog|open", {
    options: { directory: true, multiple: false, title },
  });
  return typeof chosen === "string" ? chosen : null;
}

/** The native OK/Cancel question; true only when the user answered OK. */
export async function confirmDialog(invoke: Invoke, message: string): Promise<boolean> {
  const answer = await invoke("plugin:dialog|message", { message, buttons: "OkCancel" });
  return answer === "Ok";
}

/** The application's version text. */
export async function appVersion(invoke: Invoke): Promise<string> {
  const version = await invoke("plugin:app|version");
  return typeof version === "string" ? version : "";
}
