// The Services view's state: the services (read every few seconds), grouped
// by category, the open row, and the .env snippet's copy.
import { Actions } from "../../lib/actions.svelte";
import type { App } from "../../lib/app";
import { copyText } from "../../lib/copy";
import { Newest } from "../../lib/newest.svelte";
import type { ServiceStatus } from "../../lib/types";
import { ENV_COPIED, groupByCategory } from "./services";

export type ServiceListDeps = Pick<App, "api" | "notify" | "confirm" | "clipboard">;

export class ServiceList {
  list = $state.raw<ServiceStatus[]>([]);
  openKey = $state<string | null>(null);
  readonly groups = $derived(groupByCategory(this.list));
  /** The rows' calls (busy under the service's key) and "env"; a success reads the list again. */
  readonly actions: Actions;

  readonly #deps: ServiceListDeps;
  readonly #lists = new Newest();

  /** The list has not been read yet. */
  get pending(): boolean {
    return this.#lists.pending;
  }

  /** The last reading of the list failed: its error, until an answer comes. */
  get error(): string | null {
    return this.#lists.error;
  }

  constructor(deps: ServiceListDeps) {
    this.#deps = deps;
    this.actions = new Actions({ ...deps, refresh: () => this.load() });
  }

  load(): Promise<boolean> {
    return this.#lists.load(
      () => this.#deps.api.serviceList(),
      (rows) => (this.list = rows),
      this.#deps.notify,
    );
  }

  toggle(key: string): void {
    this.openKey = this.openKey === key ? null : key;
  }

  copyEnv(): void {
    const { api, clipboard } = this.#deps;
    const snippet = () => api.envSnippet(null);
    void this.actions.run(() => copyText(clipboard, snippet, { done: ENV_COPIED }), {
      busy: "env",
      after: null,
    });
  }
}
