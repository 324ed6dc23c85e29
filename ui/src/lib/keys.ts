// The shell's keyboard rules, one listener on the window. "Command" is the
// ⌘ key or the Ctrl key held.
import type { Navigation } from "./navigation.svelte";

export interface KeyPress {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  target: EventTarget | null;
  preventDefault(): void;
}

const TEXT_LIKE_INPUTS = new Set([
  "text",
  "search",
  "email",
  "url",
  "tel",
  "password",
  "number",
  "date",
  "datetime-local",
  "month",
  "time",
  "week",
]);

/** True when the key press comes from a text input, a text area or a select. */
export function fromTextEntry(target: EventTarget | null): boolean {
  const el = target as { tagName?: string; type?: string } | null;
  const tag = el?.tagName?.toUpperCase();
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  return tag === "INPUT" && TEXT_LIKE_INPUTS.has((el?.type ?? "text").toLowerCase());
}

/** What the keys read and change: the tab and overlay, and the Sites tab's filter. */
export type KeyState = Pick<Navigation, "tab" | "overlay"> & {
  /** The id of the tab the filter keys work in. */
  sitesTab: string;
  /** The Sites filter's focused site. */
  focused: string | null;
  focusFilter(select: boolean): void;
};

export function handleShellKey(state: KeyState, press: KeyPress): void {
  const command = press.metaKey || press.ctrlKey;
  const key = press.key;
  if (command && key === ",") {
    press.preventDefault();
    state.overlay = "settings";
  }
  if (command && (key === "k" || key === "K")) {
    press.preventDefault();
    state.overlay = state.overlay === "palette" ? null : "palette";
    return;
  }
  const paletteOpen = state.overlay === "palette";
  if (state.tab === state.sitesTab && !paletteOpen) {
    const findKey = command && (key === "f" || key === "F");
    const slash = key === "/" && !fromTextEntry(press.target);
    if (findKey || slash) {
      press.preventDefault();
      state.focused = null;
      state.focusFilter(true);
      return;
    }
  }
  if (key === "Escape") {
    const dialog = state.overlay === "settings" || state.overlay === "about";
    if (state.tab === state.sitesTab && state.focused !== null && !paletteOpen && !dialog) {
      state.focused = null;
    }
    if (dialog) state.overlay = null;
  }
}

/** The key state over the app's navigation: the filter keys work in `sitesTab`. */
export function keyStateOf(nav: Navigation, sitesTab: string): KeyState {
  return {
    sitesTab,
    get tab() {
      return nav.tab;
    },
    get overlay() {
      return nav.overlay;
    },
    set overlay(id) {
      nav.overlay = id;
    },
    get focused() {
      return nav.filter.focused;
    },
    set focused(name) {
      nav.filter.focused = name;
    },
    focusFilter: (select) => nav.filter.focusInput(select),
  };
}
