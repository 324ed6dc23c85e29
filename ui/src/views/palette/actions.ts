// Running the palette's site actions, and building a site's action list
// from the dev and tunnel lists read at that moment.
import { isAbsolutePath } from "../../lib/openable";
import { errorText, type Notify } from "../../lib/toast.svelte";
import { shareToast } from "../sites/sites";
import type { FitProblem, SiteStatus, TunnelStatus } from "../../lib/types";
import type { ViewId } from "../views";
import { siteActions, type SiteEffect } from "./commands";
import type { Item } from "./items";

export const URL_COPIED = "URL copied";

/** The native calls the actions make. */
export interface ActionApi {
  devStart(site: string): Promise<unknown>;
  devStop(site: string): Promise<unknown>;
  devList(): Promise<string[]>;
  tunnelList(): Promise<TunnelStatus[]>;
  tunnelStart(site: string, subdomain: null, basicAuth: null): Promise<TunnelStatus[]>;
  tunnelStop(site: string): Promise<unknown>;
  secure(name: string, enable: boolean): Promise<unknown>;
  isolate(name: string, version: string): Promise<unknown>;
  openPath(path: string): Promise<unknown>;
}

/** The shell's operations and the page's facilities the actions reach. */
export interface ActionOps {
  api: ActionApi;
  notify: Notify;
  writeClipboard: (text: string) => Promise<void>;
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
    case "share": {
      let url: string;
      try {
        const tunnels = await api.tunnelStart(site.name, null, null);
        url = tunnels[0]?.public_url ?? "";
      } catch (reason) {
        return notify(errorText(reason));
      }
      const copied = await ops.writeClipboard(url).then(
        () => true,
        () => false,
      );
      return notify(shareToast(site.hostname, url, copied));
    }
    case "copy":
      return ops.writeClipboard(effect.url).then(
        () => notify(URL_COPIED),
        () => notify(effect.url),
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
