// The daemon restart, asked for from three places: the version bar, the
// Tools card and the palette. The call is one; each caller has its own texts
// and its own follow-up.
import type { ActionOptions, Actions } from "./action.svelte";
import type { Api } from "./api";

export const DAEMON_RESTARTED = "daemon restarted";

export type RestartCaller = "versionBar" | "tools" | "palette";

const BY_CALLER: Record<RestartCaller, ActionOptions<string>> = {
  // its own text; the daemon's state is read again whether it came back or not
  versionBar: { message: () => DAEMON_RESTARTED, refreshOnFailure: true },
  // the command's text; nothing else changes on the card
  tools: { after: null },
  // the command's text, then the shell's refresh
  palette: {},
};

/** Restarts the daemon under the busy flag "restart" of `actions`. */
export function restartDaemon(
  actions: Actions,
  api: Pick<Api, "restartDaemon">,
  caller: RestartCaller,
): Promise<boolean> {
  return actions.run(() => api.restartDaemon(), { busy: "restart", ...BY_CALLER[caller] });
}
