// When a select's new value is meant. WebKitGTK fires `change` for every
// arrow key on a closed select, so walking its options to read them would
// act on each one in turn. A value reached with the keys on the closed select
// is held until it is confirmed, with Enter or by leaving the select; a pick
// in the open list (by pointer, or by keyboard after opening it) is meant at
// once. Each pick is reported once.

/** Keys that open the list instead of moving through the closed select. */
const OPENING = new Set([" ", "F4"]);
/** Keys that neither move nor confirm: they leave a held value held. */
const NEUTRAL = new Set(["Tab", "Escape", "Shift", "Control", "Alt", "Meta", "AltGraph"]);

export class SelectPick {
  /** The value last shown by the app or reported: what a pick is new against. */
  #base: string | null = null;
  /** The keys moved the closed select: its changes wait for a confirmation. */
  #held = false;

  constructor(
    private readonly current: () => string,
    private readonly report: (value: string) => void,
  ) {}

  /** The app put a value into the select. */
  shown(): void {
    this.#base = this.current();
  }

  pointerDown(): void {
    this.#held = false;
  }

  keyDown(key: string, altKey: boolean): void {
    // Enter confirms; in WebKitGTK it also opens the list, whose pick is meant.
    if (key === "Enter") {
      this.confirm();
      this.#held = false;
    } else if (OPENING.has(key) || (altKey && (key === "ArrowDown" || key === "ArrowUp"))) {
      this.#held = false;
    } else if (!NEUTRAL.has(key)) {
      this.#held = true;
    }
  }

  /** The select's `change` event. */
  changed(): void {
    if (!this.#held) this.confirm();
  }

  /** The select lost the focus. */
  left(): void {
    this.confirm();
  }

  /** Reports the value when it differs from the one last shown or reported. */
  confirm(): void {
    const value = this.current();
    if (value === this.#base) return;
    this.#base = value;
    this.report(value);
  }
}
