import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { START_FAILED, startPage } from "./start";

function page() {
  document.body.innerHTML = '<div id="splash"></div><div id="app"></div>';
  return {
    document,
    setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms),
    logError: vi.fn(),
  };
}

describe("page start", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("mounts, then fades the splash after 300 ms and removes it when the fade ends", async () => {
    const env = page();
    const order: string[] = [];
    startPage({
      ...env,
      initTheme: () => order.push("theme"),
      mount: (target) => order.push(`mount #${target.id}`),
    });
    expect(order).toEqual(["theme", "mount #app"]);
    const splash = document.getElementById("splash")!;
    await vi.advanceTimersByTimeAsync(299);
    expect(splash.className).toBe("");
    await vi.advanceTimersByTimeAsync(1);
    expect(splash.classList.contains("hide")).toBe(true);
    splash.dispatchEvent(new Event("transitionend"));
    expect(document.getElementById("splash")).toBeNull();
    await vi.advanceTimersByTimeAsync(800); // the backstop finds it gone
    expect(document.getElementById("splash")).toBeNull();
  });

  it.each([
    ["initTheme", new Error("storage disabled"), "Error: storage disabled"],
    ["mount", "plain text", "plain text"],
  ])(
    "a throwing %s shows the red block and still removes the splash",
    async (where, error, shown) => {
      const env = page();
      const boom = () => {
        throw error;
      };
      startPage({
        ...env,
        initTheme: where === "initTheme" ? boom : () => {},
        mount: where === "mount" ? boom : () => {},
      });
      const block = document.querySelector("#app > pre") as HTMLElement;
      expect(block.textContent).toBe(`${START_FAILED}\n\n${shown}`);
      expect(block.style.color).toBe("rgb(247, 118, 142)");
      expect(env.logError).toHaveBeenCalledWith(error);
      await vi.advanceTimersByTimeAsync(1100);
      expect(document.getElementById("splash")).toBeNull();
    },
  );
});
