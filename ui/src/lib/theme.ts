// The colour theme: the user's choice (auto, light or dark) lives in local
// storage under `pelto-theme`; the root element carries data-theme="light"
// while the light palette applies and no attribute for the dark defaults.
// The window's own popups (a select's list, the native dialogs) are told the
// theme the user chose, so that they match the page; under "auto" they follow
// the desktop, as the page does.
import { setPopupTheme, type PopupTheme } from "./native";
import { invoke } from "./transport";

export const THEME_KEY = "pelto-theme";
export const LIGHT_QUERY = "(prefers-color-scheme: light)";

export interface ThemeEnv {
  storage: Pick<Storage, "getItem" | "setItem">;
  root: Pick<Element, "setAttribute" | "removeAttribute">;
  media: (query: string) => Pick<MediaQueryList, "matches" | "addEventListener">;
  /** Tells the window which theme its popups take. */
  popups: (theme: PopupTheme) => void;
}

export function browserThemeEnv(): ThemeEnv {
  return {
    storage: window.localStorage,
    root: document.documentElement,
    media: (query) => window.matchMedia(query),
    // A window that can't follow keeps its popups as they were: nothing to show.
    popups: (theme) => void setPopupTheme(invoke, theme).catch(() => {}),
  };
}

export function readTheme(env: ThemeEnv): string {
  return env.storage.getItem(THEME_KEY) || "auto";
}

/** The popups' theme for a choice: the page's colours, or the desktop's under "auto". */
export function popupTheme(choice: string): PopupTheme {
  if (choice === "auto") return null;
  return choice === "light" ? "light" : "dark";
}

export function applyTheme(env: ThemeEnv, choice: string): void {
  env.storage.setItem(THEME_KEY, choice);
  env.popups(popupTheme(choice));
  const light = choice === "light" || (choice === "auto" && env.media(LIGHT_QUERY).matches);
  if (light) env.root.setAttribute("data-theme", "light");
  else env.root.removeAttribute("data-theme");
}

export function initTheme(env: ThemeEnv): void {
  applyTheme(env, readTheme(env));
  env.media(LIGHT_QUERY).addEventListener("change", () => {
    if (readTheme(env) === "auto") applyTheme(env, "auto");
  });
}
