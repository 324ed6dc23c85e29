// Calls to the desktop shell's own facilities, made through the same
// `invoke` under their plugin names.
import { invokeWithChannel } from "./channel";
import { errorText, type Notify } from "./toast.svelte";
import type { Invoke } from "./transport";

export const PARK_PICKER_TITLE = "Choose a directory to park";

/** The folder picker: the chosen path, or null when the user cancelled. */
export async function pickFolder(invoke: Invoke, title: string): Promise<string | null> {
  const chosen = await invoke("plugin:dialog|open", {
    options: { directory: true, multiple: false, title },
  });
  return typeof chosen === "string" ? chosen : null;
}

/**
 * Asks for a folder: the chosen path, or null when the user cancelled. A
 * picker that fails says why through `notify`, and gives null.
 */
export async function askFolder(
  pick: () => Promise<string | null>,
  notify: Notify,
): Promise<string | null> {
  try {
    return await pick();
  } catch (reason) {
    notify(errorText(reason));
    return null;
  }
}

/** The native OK/Cancel question; true only when the user answered OK. */
export async function confirmDialog(invoke: Invoke, message: string): Promise<boolean> {
  const answer = await invoke("plugin:dialog|message", { message, buttons: "OkCancel" });
  return answer === "Ok";
}

/** The theme of the window's own popups: "light" or "dark", or null for the desktop's. */
export type PopupTheme = "light" | "dark" | null;

export async function setPopupTheme(invoke: Invoke, theme: PopupTheme): Promise<void> {
  await invoke("plugin:window|set_theme", { theme });
}

/** The application's version text. */
export async function appVersion(invoke: Invoke): Promise<string> {
  const version = await invoke("plugin:app|version");
  return typeof version === "string" ? version : "";
}

/** The updater's check: null, or the offered update's record as the shell gives it. */
export function checkForUpdate(invoke: Invoke): Promise<unknown> {
  return invoke("plugin:updater|check");
}

/** Downloads and installs the offered update `rid`; `onEvent` gets its progress events in order. */
export function downloadAndInstall(
  invoke: Invoke,
  rid: unknown,
  onEvent: (message: unknown) => void,
): Promise<unknown> {
  return invokeWithChannel(invoke, "plugin:updater|download_and_install", { rid }, onEvent);
}

/** Relaunches the application; answers only when it could not. */
export function relaunch(invoke: Invoke): Promise<unknown> {
  return invoke("plugin:process|restart");
}
