// A long list drawn a screenful first and the rest in chunks, one chunk per
// animation frame, so that no frame holds the whole list's first render.
// Construct it while a component is set up (it starts an effect).

/** Rows added per frame after the first screen. */
export const CHUNK = 50;

export class ChunkedRows<T> {
  readonly #all: () => T[];
  /** How many of the rows are drawn; grows a chunk a frame up to all. */
  #limit = $state(0);
  #rows = $derived.by(() => {
    const list = this.#all();
    return list.length <= this.#limit ? list : list.slice(0, this.#limit);
  });

  /**
   * `all` gives the rows; `rowHeight` a row's usual height in px, from which
   * the first screen's count follows (Infinity: every row at once).
   */
  constructor(all: () => T[], rowHeight: () => number) {
    this.#all = all;
    const height = rowHeight();
    this.#limit = Number.isFinite(height)
      ? Math.max(10, Math.ceil(window.innerHeight / height) + 2)
      : Infinity;
    $effect(() => {
      if (this.#all().length <= this.#limit) return;
      const frame = requestAnimationFrame(() => {
        this.#limit += CHUNK;
      });
      return () => cancelAnimationFrame(frame);
    });
  }

  /** The rows to draw now: the first of `all`, in order. */
  get rows(): T[] {
    return this.#rows;
  }
}
