// The palette's "Check for updates": asks the desktop shell's updater and
// answers with a toast when nothing is offered or the check fails. An
// offered update is answered by the update bar.
import { errorText, type Notify } from "../../lib/toast.svelte";
import type { Invoke } from "../../lib/transport";

export const UP_TO_DATE = "You're on the latest version.";
export const CHECK_FAILED = "Update check failed: ";

export async function manualUpdateCheck(invoke: Invoke, notify: Notify): Promise<void> {
  let update: unknown;
  try {
    update = await invoke("plugin:updater|check");
  } catch (reason) {
    notify(CHECK_FAILED + errorText(reason));
    return;
  }
  if (update === null || update === undefined) notify(UP_TO_DATE);
}
