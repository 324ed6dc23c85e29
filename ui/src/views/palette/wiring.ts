// The palette's commands and site actions over the page's app context: the
// shell's operations, its action runner and the browser's clipboard.
import type { App } from "../../lib/app";
import { Actions } from "../../lib/actions.svelte";
import { restartDaemon } from "../../lib/restart";
import type { Item } from "./items";
import type { SiteStatus } from "../../lib/types";
import { makeActionsFor, type ActionOps } from "./actions";
import { paletteCommands } from "./commands";
import { checkForUpdates } from "../../lib/update.svelte";

export function commandsFor(app: App): Item[] {
  const { shell, nav, api } = app;
  const actions = runner(app);
  return paletteCommands({
    goTo: (view) => nav.goTo(view),
    newSite: () => nav.openOverlay("newSite"),
    parkFolder: () => void shell.parkFolder(),
    settings: () => nav.openOverlay("settings"),
    restartDaemon: () => void restartDaemon(actions, api, "palette"),
    checkForUpdate: () => void checkForUpdates(app),
  });
}

function runner(app: App): Actions {
  return new Actions({
    notify: app.notify,
    confirm: app.confirm,
    refresh: () => app.shell.refresh(),
  });
}

export function actionOpsFor(app: App): ActionOps {
  const { shell, nav } = app;
  const actions = runner(app);
  return {
    api: app.api,
    notify: app.notify,
    clipboard: app.clipboard,
    focusSite: (site) => nav.focusSite(site),
    openSite: (site) => shell.openSite(site),
    goTo: (view, site) => nav.goTo(view, site),
    runAction: (call) => void actions.run(call),
    phpVersions: () => shell.phpVersions,
    fit: () => shell.fit,
  };
}

export function actionsForApp(app: App): (site: SiteStatus) => Promise<Item[]> {
  return makeActionsFor(actionOpsFor(app));
}
