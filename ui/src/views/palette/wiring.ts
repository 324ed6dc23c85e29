// The palette's commands and site actions over the page's app context: the
// shell's operations, its action runner and the browser's clipboard.
import type { App } from "../../lib/app";
import { Actions } from "../../lib/action.svelte";
import { restartDaemon } from "../../lib/restart";
import { focusSite } from "../sites/sites-filter.svelte";
import type { Item } from "./items";
import type { SiteStatus } from "../../lib/types";
import { makeActionsFor, type ActionOps } from "./actions";
import { paletteCommands } from "./commands";
import { checkForUpdates } from "../../lib/update.svelte";

export function commandsFor(app: App): Item[] {
  const { shell, api } = app;
  const actions = runner(app);
  return paletteCommands({
    goTo: (view) => shell.goTo(view),
    newSite: () => shell.openOverlay("newSite"),
    parkFolder: () => void shell.parkFolder(),
    settings: () => shell.openOverlay("settings"),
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
  const { shell } = app;
  const actions = runner(app);
  return {
    api: app.api,
    notify: app.notify,
    clipboard: app.clipboard,
    focusSite: (site) => focusSite(app, site),
    openSite: (site) => shell.openSite(site),
    goTo: (view, site) => shell.goTo(view, site),
    runAction: (call) => void actions.run(call),
    phpVersions: () => shell.phpVersions,
    fit: () => shell.fit,
  };
}

export function actionsForApp(app: App): (site: SiteStatus) => Promise<Item[]> {
  return makeActionsFor(actionOpsFor(app));
}
