import "@fontsource/jetbrains-mono/400.css";
import "@fontsource/jetbrains-mono/500.css";
import "./app.css";
import { mount } from "svelte";
import App from "./App.svelte";
import { systemClock } from "./lib/clock";
import { startPage } from "./lib/start";
import { browserThemeEnv, initTheme } from "./lib/theme";
import { invoke } from "./lib/transport";

startPage({
  document,
  initTheme: () => initTheme(browserThemeEnv()),
  mount: (target) => {
    mount(App, {
      target,
      props: {
        invoke,
        clock: systemClock,
        storage: window.localStorage,
        writeClipboard: async (text: string) => navigator.clipboard.writeText(text),
      },
    });
  },
  setTimeout: (fn, ms) => window.setTimeout(fn, ms),
  logError: (error) => console.error(error),
});
