// The shell's keyboard rules, one listener on the window. "Command" is the
// ⌘ key or the Ctrl key held.
import type { ShellState } from "./shell";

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

export function handleShellKey(
  state: ShellState,
  press: KeyPress,
  focusFilter: (select: boolean) => void,
): void {
  const command = press.metaKey || press.ctrlKey;
  const key = press.key;
  if (command && key === ",") {
    press.preventDefault();
    state.settingsOpen = true;
  }
  if (command && (key === "k" || key === "K")) {
    press.preventDefault();
    state.paletteOpen = !state.paletteOpen;
    return;
  }
  if (state.tab === "sites" && !state.paletteOpen) {
    const findKey = command && (key === "f" || key === "F");
    const slash = key === "/" && !fromTextEntry(press.target);
    if (findKey || slash) {
      press.preventDefault();
      state.focused = null;
      focusFilter(true);
      return;
    }
  }
  if (key === "Escape") {
    if (
      state.tab === "sites" &&
      state.focused !== null &&
      !state.paletteOpen &&
      !state.settingsOpen &&
      !state.aboutOpen
    ) {
      state.focused = null;
    }
    state.settingsOpen = false;
    state.aboutOpen = false;
  }
}
