// The colour theme: the user's choice (auto, light or dark) lives in local
// storage under `pelto-theme`; the root element carries data-theme="light"
// while the light palette applies and no attribute for the dark defaults.

export const THEME_KEY = "pelto-theme";
export const LIGHT_QUERY = "(prefers-color-scheme: light)";

export interface ThemeEnv {
  storage: Pick<Storage, "getItem" | "setItem">;
  root: Pick<Element, "setAttribute" | "removeAttribute">;
  media: (query: string) => Pick<MediaQueryList, "matches" | "addEventListener">;
}

export function browserThemeEnv(): ThemeEnv {
  return {
    storage: window.localStorage,
    root: document.documentElement,
    media: (query) => window.matchMedia(query),
  };
}

export function readTheme(env: ThemeEnv): string {
  return env.storage.getItem(THEME_KEY) || "auto";
}

export function applyTheme(env: ThemeEnv, choice: string): void {
  env.storage.setItem(THEME_KEY, choice);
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
