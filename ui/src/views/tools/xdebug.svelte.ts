// The Xdebug card's state: the status read once, and the switch.
import { Actions } from "../../lib/actions.svelte";
import type { App } from "../../lib/app";
import { Newest } from "../../lib/newest.svelte";
import type { XdebugStatus } from "../../lib/types";
import { dbgpPort, xdebugToast } from "./tools";

export type XdebugDeps = Pick<App, "api" | "notify" | "confirm">;

export class XdebugSwitch {
  /** No status: the switch stays off and disabled. */
  status = $state.raw<XdebugStatus | null>(null);
  readonly port = $derived(dbgpPort(this.status));
  readonly #deps: XdebugDeps;
  readonly #actions: Actions;
  readonly #reads = new Newest();

  constructor(deps: XdebugDeps) {
    this.#deps = deps;
    this.#actions = new Actions({ ...deps, refresh: () => {} });
  }

  /** The switch's call is under way. */
  get busy(): boolean {
    return this.#actions.busy("xdebug");
  }

  /** Why the status could not be read, until it is read. */
  get error(): string | null {
    return this.#reads.error;
  }

  /** Reads the status; a failure leaves the switch disabled (see `error`). */
  load(): Promise<boolean> {
    return this.#reads.load(
      () => this.#deps.api.debugStatus(),
      (status) => (this.status = status),
    );
  }

  toggle(): void {
    if (this.status === null) return;
    const enable = !this.status.enabled;
    void this.#actions.run(() => this.#deps.api.debugSet(enable), {
      busy: "xdebug",
      message: (status) => xdebugToast(status.enabled),
      after: (status) => (this.status = status),
    });
  }
}
