// A long list drawn a screenful first and the rest in chunks, one chunk
// after each animation frame, so that no frame holds the whole list's first
// render.
// Construct it while a component is set up (it starts an effect).
//
// What is drawn is not taken back: a list replaced by another (a poll's
// reply) is drawn at once up to the count drawn so far, and rows past it a
// chunk at a time. Only a change of `restart`'s value (a new result, not an
// edit of the one shown) starts again from the first screen.

/** Rows added after each frame once the first screen is drawn, by default. */
export const CHUNK = 50;

interface Options {
  /** When its value changes, the rows are drawn from the first screen again. */
  restart?: () => unknown;
  /** Rows added a step: more where a row costs little to draw. */
  chunk?: number;
}

export class ChunkedRows<T> {
  readonly #all: () => T[];
  readonly #first: number;
  // Compared by value: a new `all` that keeps this does not restart.
  readonly #restart: unknown = $derived.by(() => this.#restartOf());
  readonly #restartOf: () => unknown;
  /** How many of the rows are drawn; grows a chunk a frame up to all. */
  #limit = $derived.by(() => {
    void this.#restart;
    return this.#first;
  });
  #rows = $derived.by(() => {
    const list = this.#all();
    return list.length <= this.#limit ? list : list.slice(0, this.#limit);
  });

  /**
   * `all` gives the rows; `rowHeight` a row's usual height in px, from which
   * the first screen's count follows (Infinity: every row at once).
   */
  constructor(
    all: () => T[],
    rowHeight: () => number,
    { restart = () => null, chunk = CHUNK }: Options = {},
  ) {
    this.#all = all;
    this.#restartOf = restart;
    const height = rowHeight();
    this.#first = Number.isFinite(height)
      ? Math.max(10, Math.ceil(window.innerHeight / height) + 2)
      : Infinity;
    $effect(() => {
      if (this.#all().length <= this.#limit) return;
      // The next chunk is drawn once the coming frame has shown what is
      // drawn now: a chunk drawn in that frame's own callbacks would hold
      // up the first rows on screen.
      let timer: ReturnType<typeof setTimeout> | undefined;
      const frame = requestAnimationFrame(() => {
        timer = setTimeout(() => {
          this.#limit += chunk;
        });
      });
      return () => {
        cancelAnimationFrame(frame);
        clearTimeout(timer);
      };
    });
  }

  /** The rows to draw now: the first of `all`, in order. */
  get rows(): T[] {
    return this.#rows;
  }
}
