// The page's app context: everything a view, dialog or the shell needs from
// outside itself, and the page's lasting state (where the user is, the
// dialogs, the keys), created once at start and handed down through Svelte's
// context. Components read it with `useApp()`; nothing is passed as props.
import { getContext, setContext } from "svelte";
import { Actions } from "./actions.svelte";
import { makeApi, type Api } from "./api";
import type { Clock } from "./clock";
import { createDialogStates, type DialogStates } from "./dialogs/states.svelte";
import { keyStateOf, type KeyState } from "./keys";
import { confirmDialog, pickFolder } from "./native";
import { Navigation, SITES_TAB } from "./navigation.svelte";
import { rememberPick } from "./picks";
import { restartDaemon } from "./restart";
import { Shell } from "./shell.svelte";
import { Toast, type Notify } from "./toast.svelte";
import type { Invoke } from "./transport";
import { UpdateFlow } from "./update.svelte";

/** What the page gets from its host: the window's bridge and the browser's facilities. */
export interface Platform {
  invoke: Invoke;
  clock: Clock;
  storage: Storage;
  writeClipboard: (text: string) => Promise<void>;
}

export interface App {
  /** The native commands, one typed method each. */
  api: Api;
  /** The bridge itself, for the desktop shell's own calls (`plugin:…`). */
  invoke: Invoke;
  /** Shows a text in the page's toast. */
  notify: Notify;
  toast: Toast;
  /** The native OK/Cancel question; true only on OK. */
  confirm: (message: string) => Promise<boolean>;
  /** The native folder picker: the chosen path, or null when cancelled. */
  pickFolder: (title: string) => Promise<string | null>;
  clipboard: { write: (text: string) => Promise<void> };
  clock: Clock;
  storage: Storage;
  /** The daemon's state and the daemon buttons. */
  shell: Shell;
  /** The shown view and the site it carries, the open overlay, the Sites filter. */
  nav: Navigation;
  /** The dialogs' state, kept while the page lives. */
  dialogs: DialogStates;
  /** What the shell's keys read and change. */
  keys: KeyState;
  /** The update flow: checks, the update bar, the install. */
  update: UpdateFlow;
}

/** What the app context needs to know of the views. */
export interface ViewFacts {
  /** The view that shows the diagnostics. */
  diagnosticsTab: string;
}

export function createApp(platform: Platform, views: ViewFacts): App {
  const { invoke, clock, storage } = platform;
  const api = makeApi(invoke);
  const toast = new Toast(clock);
  const remember = (name: string) => rememberPick(storage, clock, name);
  // looked up at each call, so a test can watch `app.notify`
  const notify: Notify = (text) => app.notify(text);
  const confirm = (message: string) => confirmDialog(invoke, message);
  const pick = (title: string) => pickFolder(invoke, title);
  const warn = (message: string, error: unknown) => console.warn(message, error);
  const nav = new Navigation({
    remember,
    shown: (tab) => shell.shown(tab),
    // a site the dialog created shows at once
    closed: (id) => void (id === "newSite" && shell.refresh()),
  });
  const shell = new Shell({
    api,
    invoke,
    notify,
    clock,
    remember,
    diagnosticsTab: views.diagnosticsTab,
    tab: () => nav.tab,
  });
  // a focused site gone from the list the refresh read ends focus mode
  shell.onSitesRead((sites, loading) => nav.filter.settle(sites, loading));
  const updateRestart = new Actions({ notify, confirm, refresh: () => {} });
  const app: App = {
    api,
    invoke,
    notify: toast.show,
    toast,
    confirm,
    pickFolder: pick,
    clipboard: { write: platform.writeClipboard },
    clock,
    storage,
    shell,
    nav,
    dialogs: createDialogStates({ api, notify, confirm, pickFolder: pick }, (id) => nav.closer(id)),
    keys: keyStateOf(nav, SITES_TAB),
    update: new UpdateFlow({
      invoke,
      restartDaemon: (fail) => restartDaemon(updateRestart, api, "update", fail),
      notify,
      warn,
    }),
  };
  return app;
}

const KEY = Symbol("pelto app");

/** Hands `app` to every component below the caller. */
export function provideApp(app: App): void {
  setContext(KEY, app);
}

/** The context map for `mount(…, { context })`, when a test mounts a component alone. */
export function appContext(app: App): Map<unknown, unknown> {
  return new Map([[KEY, app]]);
}

/** The app context; call it while a component initialises. */
export function useApp(): App {
  const app = getContext<App | undefined>(KEY);
  if (!app) throw new Error("useApp called outside the page's app context");
  return app;
}
