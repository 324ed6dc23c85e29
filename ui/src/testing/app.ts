// The app context over a scripted native side, and mounting a component
// inside it, for the component tests.
import { flushSync, mount, unmount, type Component } from "svelte";
import { appContext, createApp, type App } from "../lib/app";
import { systemClock, type Clock } from "../lib/clock";
import { DIAGNOSTICS_TAB } from "../views/doctor/doctor";
import { fakeNative, type FakeNative, type Reply } from "./fake-invoke";

/** Local storage's interface over a map. */
export function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    key: (i) => [...items.keys()][i] ?? null,
    getItem: (k) => items.get(k) ?? null,
    setItem: (k, v) => void items.set(k, String(v)),
    removeItem: (k) => void items.delete(k),
    clear: () => items.clear(),
  };
}

export interface TestApp extends App {
  /** Texts shown in the toast, in order. */
  toasts: string[];
  /** Texts written to the clipboard, in order. */
  copied: string[];
}

export function testApp(
  native: FakeNative,
  options: { clock?: Clock; clipboard?: (text: string) => Promise<void> } = {},
): TestApp {
  const copied: string[] = [];
  const app = createApp(
    {
      invoke: native.invoke,
      clock: options.clock ?? systemClock,
      storage: memoryStorage(),
      writeClipboard: async (text) => {
        copied.push(text);
        await options.clipboard?.(text);
      },
    },
    { diagnosticsTab: DIAGNOSTICS_TAB },
  );
  const toasts: string[] = [];
  const show = app.toast.show;
  app.notify = (text: string) => {
    toasts.push(text);
    show(text);
  };
  return Object.assign(app, { toasts, copied });
}

export const CLIPBOARD_REFUSAL = "NotAllowedError: Write permission denied.";

/**
 * The app context over scripted replies, for a state class's tests: the
 * clock reads `time`, and the clipboard refuses while `refuses` is set.
 */
export function appOver(replies: Record<string, Reply> = {}) {
  const native = fakeNative(replies);
  const control = { time: 0, refuses: false };
  const app = testApp(native, {
    clock: { ...systemClock, now: () => control.time },
    clipboard: async () => {
      if (control.refuses) throw CLIPBOARD_REFUSAL;
    },
  });
  return Object.assign(control, { native, app });
}

const mounted: Record<string, unknown>[] = [];

/** Mounts `component` in the document under `app`; `unmountAll` removes it. */
export function mountIn<P extends Record<string, unknown>>(
  app: App,
  component: Component<P>,
  props: P,
): HTMLElement {
  const target = document.createElement("div");
  document.body.append(target);
  mounted.push(mount(component, { target, props, context: appContext(app) }));
  flushSync();
  return target;
}

export function unmountAll(): void {
  for (const instance of mounted.splice(0)) unmount(instance);
  document.body.innerHTML = "";
}
