import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PULSE_FRAMES, PULSE_MS, pulse } from "./pulse";

describe("pulse", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const setVisibility = (state: "visible" | "hidden") => {
    Object.defineProperty(document, "visibilityState", { value: state, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  };

  it("holds each frame from its start until the next, cycle after cycle, and rests while hidden", () => {
    setVisibility("visible");
    const dot = document.createElement("span");
    const stop = pulse(dot);
    for (let cycle = 0; cycle < 2; cycle++) {
      const seen = PULSE_FRAMES.map((frame, i) => {
        const shadow = dot.style.boxShadow;
        const end = i + 1 < PULSE_FRAMES.length ? PULSE_FRAMES[i + 1]!.at : PULSE_MS;
        vi.advanceTimersByTime(end - frame.at);
        return shadow;
      });
      expect(seen.map(Boolean)).toEqual(PULSE_FRAMES.map((f) => f.ring !== ""));
      expect(new Set(seen).size).toBe(PULSE_FRAMES.length);
    }
    setVisibility("hidden");
    expect(dot.style.boxShadow).toBe("");
    expect(vi.getTimerCount()).toBe(0);
    setVisibility("visible");
    expect(dot.style.boxShadow).not.toBe("");
    stop();
    expect(dot.style.boxShadow).toBe("");
    expect(vi.getTimerCount()).toBe(0);
  });
});
