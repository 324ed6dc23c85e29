// The Mail view's state: the caught messages (read every few seconds), the
// open one, and Clear all.
import { Actions } from "../../lib/actions.svelte";
import type { App } from "../../lib/app";
import { Newest } from "../../lib/newest.svelte";
import type { CapturedEmail, EmailSummary } from "../../lib/types";

export type MailboxDeps = Pick<App, "api" | "notify" | "confirm">;

export class Mailbox {
  list = $state.raw<EmailSummary[]>([]);
  open = $state.raw<CapturedEmail | null>(null);
  /** Clear all's call: "clear". */
  readonly actions: Actions;

  readonly #deps: MailboxDeps;
  readonly #lists = new Newest();
  // Only the answer for the message last asked for opens, and none after the
  // reader was closed.
  readonly #reader = new Newest();

  /** The list has not been read yet: not known to be empty. */
  get pending(): boolean {
    return this.#lists.pending;
  }

  /** The last reading of the list failed: its error, until an answer comes. */
  get error(): string | null {
    return this.#lists.error;
  }

  constructor(deps: MailboxDeps) {
    this.#deps = deps;
    this.actions = new Actions({ ...deps, refresh: () => this.load() });
  }

  load(): Promise<boolean> {
    return this.#lists.load(
      () => this.#deps.api.mailList(),
      (rows) => (this.list = rows),
      this.#deps.notify,
    );
  }

  openMessage(id: number): void {
    this.#reader.drop();
    void this.#reader.load(
      () => this.#deps.api.mailGet(id),
      (message) => (this.open = message),
      this.#deps.notify,
    );
  }

  clearAll(): void {
    void this.actions.run(() => this.#deps.api.mailClear(), {
      busy: "clear",
      after: () => {
        this.#reader.drop();
        this.open = null;
        void this.load();
      },
    });
  }
}
