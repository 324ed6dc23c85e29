// The page's app context: everything a view, dialog or the shell needs from
// outside itself, created once at start and handed down through Svelte's
// context. Components read it with `useApp()`; nothing is passed as props.
import { getContext, setContext } from "svelte";
import { makeApi, type Api } from "./api";
import type { Clock } from "./clock";
import { confirmDialog, pickFolder } from "./native";
import { rememberPick } from "./picks";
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
  shell: Shell;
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
  const app: App = {
    api,
    invoke,
    notify: toast.show,
    toast,
    confirm: (message) => confirmDialog(invoke, message),
    pickFolder: (title) => pickFolder(invoke, title),
    clipboard: { write: platform.writeClipboard },
    clock,
    storage,
    shell: new Shell({
      api,
      invoke,
      // looked up at each call, so a test can watch `app.notify`
      notify: (text) => app.notify(text),
      clock,
      remember: (name) => rememberPick(storage, clock, name),
      diagnosticsTab: views.diagnosticsTab,
    }),
    update: new UpdateFlow({
      invoke,
      restartDaemon: () => api.restartDaemon(),
      notify: (text) => app.notify(text),
      warn: (message, error) => console.warn(message, error),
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
