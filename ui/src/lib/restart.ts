// The daemon restart, asked for from four places: the version bar, the
// Tools card, the palette and the update flow. The call is one; each caller
// has its own texts and its own follow-up.
import type { ActionOptions, Actions } from "./actions.svelte";
import type { Api } from "./api";

export const DAEMON_RESTARTED = "daemon restarted";

export type RestartCaller = "versionBar" | "tools" | "palette" | "update";

const BY_CALLER: Record<RestartCaller, ActionOptions<string>> = {
  // its own text; the daemon's state is read again whether it came back or not
  versionBar: { message: () => DAEMON_RESTARTED, refreshOnFailure: true },
  // the command's text; nothing else changes on the card
  tools: { after: null },
  // the command's text, then the shell's refresh
  palette: {},
  // silent: the application relaunches next, whether it came back or not
  update: { message: () => null, after: null },
};

/**
 * Restarts the daemon under the busy flag "restart" of `actions`; a failure's
 * text goes to `fail` when given. Never rejects.
 */
export function restartDaemon(
  actions: Actions,
  api: Pick<Api, "restartDaemon">,
  caller: RestartCaller,
  fail?: (text: string) => void,
): Promise<boolean> {
  const options = { busy: "restart", ...BY_CALLER[caller] };
  return actions.run(() => api.restartDaemon(), fail ? { ...options, fail } : options);
}
