// Page start: theme, then the shell into #app; a failure replaces the shell
// with a red block. Either way the splash fades out 300 ms later and is
// removed when its fade ends, or 800 ms after it began at the latest.

export const START_FAILED = "Pelto UI failed to start:";
export const SPLASH_DELAY_MS = 300;
export const SPLASH_BACKSTOP_MS = 800;

export interface StartEnv {
  document: Document;
  initTheme: () => void;
  mount: (target: Element) => void;
  setTimeout: (fn: () => void, ms: number) => unknown;
  logError: (error: unknown) => void;
}

export function startPage(env: StartEnv): void {
  const doc = env.document;
  const target = doc.getElementById("app");
  try {
    env.initTheme();
    if (!target) throw new Error("#app is missing");
    env.mount(target);
  } catch (error) {
    env.logError(error);
    if (target) {
      const block = doc.createElement("pre");
      block.style.cssText =
        "color:#f7768e;padding:24px;font-family:monospace;white-space:pre-wrap;margin:0";
      block.textContent = `${START_FAILED}\n\n${String(error)}`;
      target.replaceChildren(block);
    }
  }
  env.setTimeout(() => hideSplash(doc, env.setTimeout), SPLASH_DELAY_MS);
}

function hideSplash(doc: Document, setTimer: StartEnv["setTimeout"]): void {
  const splash = doc.getElementById("splash");
  if (!splash) return;
  splash.classList.add("hide");
  const remove = () => splash.remove();
  splash.addEventListener("transitionend", remove, { once: true });
  setTimer(remove, SPLASH_BACKSTOP_MS);
}
