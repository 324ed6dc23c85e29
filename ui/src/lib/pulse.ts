// The status dot's pulse: a ring that widens to 5px and fades over the first
// 70% of every 1.6s, easing out, then rests. The web view paints without
// compositing, where a running CSS animation makes the page tick and paint
// sixty times a second, and every frame costs the web and UI processes
// alike whatever its size; here the ring is two held frames (its width and
// colour at the middle of each half of the eased change), each set by a
// timer, so the page is idle between them: three paints per cycle.

/** Each frame: when it starts within the cycle (ms) and the ring it shows. */
export const PULSE_FRAMES: readonly { at: number; ring: string }[] = [
  { at: 0, ring: "0 0 0 1.25px color-mix(in srgb, var(--green) 41.3%, transparent)" },
  { at: 384, ring: "0 0 0 3.75px color-mix(in srgb, var(--green) 13.8%, transparent)" },
  { at: 1120, ring: "" },
];
export const PULSE_MS = 1600;

/** An attachment: pulses the element's box shadow while the page is visible. */
export function pulse(node: HTMLElement): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const show = (frame: number) => {
    node.style.boxShadow = PULSE_FRAMES[frame]!.ring;
    const next = (frame + 1) % PULSE_FRAMES.length;
    const wait = (PULSE_FRAMES[next]!.at - PULSE_FRAMES[frame]!.at + PULSE_MS) % PULSE_MS;
    timer = setTimeout(() => show(next), wait);
  };
  const follow = () => {
    clearTimeout(timer);
    node.style.boxShadow = "";
    if (document.visibilityState === "visible") show(0);
  };
  document.addEventListener("visibilitychange", follow);
  follow();
  return () => {
    document.removeEventListener("visibilitychange", follow);
    clearTimeout(timer);
    node.style.boxShadow = "";
  };
}
