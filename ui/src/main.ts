import "@fontsource/jetbrains-mono/400.css";
import "@fontsource/jetbrains-mono/500.css";
import "./app.css";
import { mount } from "svelte";
import App from "./App.svelte";
import { createApp } from "./lib/app";
import { systemClock } from "./lib/clock";
import { startPage } from "./lib/start";
import { browserThemeEnv, initTheme } from "./lib/theme";
import { invoke } from "./lib/transport";
import { DIAGNOSTICS_TAB } from "./views/doctor/doctor";

startPage({
  document,
  initTheme: () => initTheme(browserThemeEnv()),
  mount: (target) => {
    const app = createApp(
      {
        invoke,
        clock: systemClock,
        storage: window.localStorage,
        writeClipboard: async (text: string) => navigator.clipboard.writeText(text),
      },
      { diagnosticsTab: DIAGNOSTICS_TAB },
    );
    mount(App, { target, props: { app } });
  },
  setTimeout: (fn, ms) => window.setTimeout(fn, ms),
  logError: (error) => console.error(error),
});
