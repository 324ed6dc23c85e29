// Running the palette's site actions, and building a site's action list
// from the dev and tunnel lists read at that moment.
import type { Api } from "../../lib/api";
import { copyText, showText, type Clipboard } from "../../lib/copy";
import { isAbsolutePath } from "../../lib/openable";
import { errorText, type Notify } from "../../lib/toast.svelte";
import { shareSite } from "../sites/share";
import type { FitProblem, SiteStatus, TunnelStatus } from "../../lib/types";
import type { ViewId } from "../views";
import { siteActions, type SiteEffect } from "./commands";
import type { Item } from "./items";

export const URL_COPIED = "URL copied";

/** The native calls the actions make. */
export type ActionApi = Pick<
  Api,
  | "devStart"
  | "devStop"
  | "devList"
  | "tunnelList"
  | "tunnelStart"
  | "tunnelStop"
  | "secure"
  | "isolate"
  | "openPath"
>;

/** The shell's operations and the page's facilities the actions reach. */
export interface ActionOps {
  api: ActionApi;
  notify: Notify;
  clipboard: Clipboard;
  focusSite: (site: SiteStatus) => void;
  openSite: (site: SiteStatus) => void;
  goTo: (view: ViewId, site: SiteStatus) => void;
  /** Runs a native action: its message or error as a toast, then a refresh. */
  runAction: (call: () => Promise<unknown>) => void;
  phpVersions: () => readonly string[];
  fit: () => Record<string, FitProblem[]>;
}

export async function runEffect(
  effect: SiteEffect,
  site: SiteStatus,
  ops: ActionOps,
): Promise<void> {
  const { api, notify } = ops;
  switch (effect.kind) {
    case "focus":
      return ops.focusSite(site);
    case "open":
      return ops.openSite(site);
    case "go":
      return ops.goTo(effect.view, site);
    case "dev":
      return ops.runAction(() => (effect.start ? api.devStart(site.name) : api.devStop(site.name)));
    case "tunnel-stop":
      return ops.runAction(() => api.tunnelStop(site.hostname));
    case "secure":
      return ops.runAction(() => api.secure(site.name, effect.enable));
    case "isolate":
      return ops.runAction(() => api.isolate(site.name, effect.version));
    case "check":
      return notify(effect.message);
    case "share":
      return shareSite(api, ops.clipboard, site).then(notify, (reason) =>
        notify(errorText(reason)),
      );
    case "copy":
      return copyText(ops.clipboard, effect.url, { done: URL_COPIED, refused: showText }).then(
        notify,
      );
    case "reveal":
      if (!isAbsolutePath(effect.path)) return;
      return void api.openPath(effect.path).catch(() => {});
  }
}

/** `actionsFor`: reads the dev and tunnel lists together, a failure of either as empty. */
export function makeActionsFor(ops: ActionOps): (site: SiteStatus) => Promise<Item[]> {
  return async (site) => {
    const [dev, tunnels] = await Promise.all([
      ops.api.devList().catch((): string[] => []),
      ops.api.tunnelList().catch((): TunnelStatus[] => []),
    ]);
    const fit = ops.fit();
    const problems = Object.hasOwn(fit, site.name) ? fit[site.name] : [];
    return siteActions(site, { dev, tunnels, phpVersions: ops.phpVersions(), problems }).map(
      (action) => ({
        id: action.id,
        label: action.label,
        hint: action.hint,
        run: () => void runEffect(action.effect, site, ops),
      }),
    );
  };
}
