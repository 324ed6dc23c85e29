// The traffic views' dependencies, taken from the page's app context.
import type { App } from "../../lib/app";
import type { TrafficDeps } from "./deps";

export function trafficDeps(app: App): TrafficDeps {
  return {
    api: app.api,
    writeClipboard: (text) => app.clipboard.write(text),
    notify: (text) => app.notify(text),
    now: () => app.clock.now(),
  };
}
