// `Newest`: one kind of load (a list, the open row's detail, a source's
// entries) whose answers may arrive in any order. Only the newest answer is
// shown: one asked for before an answer already shown, or before the
// selection it belonged to was left, is dropped.
import { errorText } from "./toast.svelte";

export class Newest {
  #asked = $state(0);
  /** Answers to asks up to this one are dropped. */
  #settled = $state(0);
  /** The failure of the newest answer shown, if it failed; an answer or `drop` clears it. */
  error = $state<string | null>(null);
  /** An answer has been shown since the start or the last `drop`. */
  #known = $state(false);

  /** True from an ask until it is answered, overtaken or dropped. */
  get busy(): boolean {
    return this.#asked > this.#settled;
  }

  /**
   * Nothing is known yet: no answer has been shown and no failure, since the
   * start or the last `drop`. A view shows that it is loading, not that its
   * list is empty.
   */
  get pending(): boolean {
    return !this.#known && this.error === null;
  }

  /**
   * Runs `call`; its answer goes to `show`, its failure's text to `fail`
   * (nothing when absent), unless a later ask has been answered or `drop`
   * was called since it was asked. Resolves true when the answer was shown.
   * Never rejects.
   */
  async load<T>(
    call: () => Promise<T>,
    show: (value: T) => void,
    fail?: (text: string) => void,
  ): Promise<boolean> {
    const ask = ++this.#asked;
    try {
      const value = await call();
      if (!this.#take(ask)) return false;
      this.error = null;
      this.#known = true;
      show(value);
      return true;
    } catch (reason) {
      if (!this.#take(ask)) return false;
      const text = errorText(reason);
      this.error = text;
      fail?.(text);
      return false;
    }
  }

  /** The selection changed or the list was emptied: every answer on its way is dropped. */
  drop(): void {
    this.#settled = this.#asked;
    this.error = null;
    this.#known = false;
  }

  /**
   * The caller showed an answer of its own (an action's result, such as the
   * emptied list after Clear): every answer on its way is dropped, and the
   * load is no longer pending.
   */
  answered(): void {
    this.drop();
    this.#known = true;
  }

  #take(ask: number): boolean {
    if (ask <= this.#settled) return false;
    this.#settled = ask;
    return true;
  }
}
