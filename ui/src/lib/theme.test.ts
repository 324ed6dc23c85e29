import { describe, expect, it } from "vitest";
import { applyTheme, initTheme, readTheme, THEME_KEY, type ThemeEnv } from "./theme";

function env(stored: string | null, systemLight: boolean) {
  const storage = new Map<string, string>();
  if (stored !== null) storage.set(THEME_KEY, stored);
  const listeners: (() => void)[] = [];
  const root = document.createElement("html");
  const media = { light: systemLight };
  const popups: (string | null)[] = [];
  const e: ThemeEnv = {
    storage: {
      getItem: (k) => storage.get(k) ?? null,
      setItem: (k, v) => void storage.set(k, v),
    },
    root,
    media: () =>
      ({
        get matches() {
          return media.light;
        },
        addEventListener: (_: string, fn: () => void) => void listeners.push(fn),
      }) as unknown as MediaQueryList,
    popups: (theme) => void popups.push(theme),
  };
  const flipSystem = (light: boolean) => {
    media.light = light;
    listeners.forEach((fn) => fn());
  };
  return { e, storage, root, flipSystem, popups };
}

describe("theme", () => {
  // stored value, system light → attribute after init, value stored after init
  const cases: [string | null, boolean, string | null, string][] = [
    [null, true, "light", "auto"],
    [null, false, null, "auto"],
    ["", true, "light", "auto"],
    ["auto", false, null, "auto"],
    ["light", false, "light", "light"],
    ["dark", true, null, "dark"],
    ["sepia", true, null, "sepia"],
  ];
  it.each(cases)("stored %j, system light %s → data-theme %j", (stored, light, attr, kept) => {
    const { e, storage, root } = env(stored, light);
    initTheme(e);
    expect(root.getAttribute("data-theme")).toBe(attr);
    expect(storage.get(THEME_KEY)).toBe(kept);
  });

  it.each([
    ["auto", "light"],
    ["light", "light"],
    ["dark", null],
  ])("with %j stored, a system change to light gives %j", (stored, attr) => {
    const { e, root, flipSystem } = env(stored, false);
    initTheme(e);
    flipSystem(true);
    expect(root.getAttribute("data-theme")).toBe(attr);
  });

  it("follows the choice read again at the moment of the change", () => {
    const { e, root, flipSystem } = env("dark", false);
    initTheme(e);
    applyTheme(e, "auto");
    flipSystem(true);
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(readTheme(e)).toBe("auto");
  });

  it("tells the window's popups the chosen theme, and the desktop's under auto", () => {
    // stored, then picked → what the popups were told at start and at the pick
    const cases: [string | null, string, (string | null)[]][] = [
      [null, "dark", [null, "dark"]],
      ["light", "auto", ["light", null]],
      ["dark", "light", ["dark", "light"]],
      ["sepia", "dark", ["dark", "dark"]],
    ];
    for (const [stored, picked, told] of cases) {
      const { e, popups, flipSystem } = env(stored, true);
      initTheme(e);
      applyTheme(e, picked);
      expect(popups, `${stored} then ${picked}`).toEqual(told);
      // A change of the desktop's scheme under a fixed choice tells nothing new.
      if (picked !== "auto") {
        flipSystem(false);
        expect(popups).toHaveLength(2);
      }
    }
  });
});
