// Replies that arrive after the user has moved on are dropped.

/**
 * The open row of a view. Every choice (another row, the same row again, or
 * none) starts a new turn; a reply fetched under an earlier turn no longer
 * belongs to what is open and is dropped, even when the same row was
 * opened again meanwhile.
 */
export class OpenRow<K> {
  #turn = 0;
  #key: K | null = null;

  get key(): K | null {
    return this.#key;
  }

  /** Opens `key` (null closes) and returns the turn its replies carry. */
  choose(key: K | null): number {
    this.#key = key;
    return ++this.#turn;
  }

  /** Whether a reply fetched in `turn` still belongs to the open row. */
  holds(turn: number): boolean {
    return turn === this.#turn;
  }
}

/**
 * Overlapping polls: a reply is applied only when no later poll's reply has
 * been applied before it, so an overtaken poll never puts older data back.
 */
export class LatestReply {
  #issued = 0;
  #applied = 0;

  issue(): number {
    return ++this.#issued;
  }

  /** Whether the reply of poll `ticket` may be applied; if so it counts as applied. */
  accept(ticket: number): boolean {
    if (ticket <= this.#applied) return false;
    this.#applied = ticket;
    return true;
  }
}
