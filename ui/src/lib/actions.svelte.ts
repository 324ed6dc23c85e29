// `Actions`: a user's action on the native side, run the one way every view
// runs it: the control is busy while the call runs, the result text (or the
// error text, unchanged) is shown, and what changed is read again.
import { errorText, type Notify } from "./toast.svelte";

export interface ActionOptions<T> {
  /** The busy flag held from the call until its answer; `busy(key)` reads it. */
  busy?: string;
  /** A question put first with the native OK/Cancel dialog; Cancel sends nothing. */
  confirm?: string;
  /** The text shown on success; by default the result itself when it is a text. */
  message?: (result: T) => string | null | Promise<string | null>;
  /** Run on success after the message; by default the owner's refresh; null for nothing. Not awaited. */
  after?: ((result: T) => unknown) | null;
  /** The owner's refresh runs after a failure too (what the call changed is read again either way). */
  refreshOnFailure?: boolean;
  /** Where the texts go instead of the toast (a view's own message line). */
  report?: (text: string) => void;
  /** Where a failure's text goes instead of `report` (a card's own error box). */
  fail?: (text: string) => void;
}

export interface ActionDeps {
  notify: Notify;
  confirm: (message: string) => Promise<boolean>;
  /** Re-reads what an action changed. */
  refresh: () => unknown;
}

export class Actions {
  private readonly flags = $state<Record<string, boolean>>({});

  constructor(private readonly deps: ActionDeps) {}

  /** True while an action holding the flag `key` runs. */
  busy(key: string): boolean {
    return this.flags[key] === true;
  }

  /** Runs `call`; resolves true when it succeeded. Never rejects. */
  async run<T>(call: () => Promise<T>, options: ActionOptions<T> = {}): Promise<boolean> {
    const report = options.report ?? this.deps.notify;
    const key = options.busy;
    try {
      if (options.confirm !== undefined && !(await this.deps.confirm(options.confirm))) {
        return false;
      }
      if (key !== undefined) this.flags[key] = true;
      const result = await call();
      const text = options.message
        ? await options.message(result)
        : typeof result === "string"
          ? result
          : null;
      if (text !== null) report(text);
      const after = options.after === undefined ? this.deps.refresh : options.after;
      if (after !== null) void after(result);
      return true;
    } catch (reason) {
      (options.fail ?? report)(errorText(reason));
      if (options.refreshOnFailure) void this.deps.refresh();
      return false;
    } finally {
      if (key !== undefined) this.flags[key] = false;
    }
  }
}
