// A runtime's versions (PHP or Node): the list read when the view opens,
// and the install button of each major, which installs and updates alike.
import { Actions } from "../lib/actions.svelte";
import type { App } from "../lib/app";
import { Newest } from "../lib/newest.svelte";
import type { RuntimeVersion } from "../lib/types";

export interface RuntimeVersionsDeps<T extends RuntimeVersion> extends Pick<
  App,
  "notify" | "confirm"
> {
  list: () => Promise<T[]>;
  install: (major: string) => Promise<unknown>;
}

/** The row button: one call installs and updates alike. */
export function installButton(
  row: RuntimeVersion,
  busy: boolean,
): { label: string; primary: boolean } {
  if (busy) return { label: "Working…", primary: !row.installed };
  return row.installed ? { label: "Update", primary: false } : { label: "Install", primary: true };
}

export class RuntimeVersions<T extends RuntimeVersion = RuntimeVersion> {
  versions = $state.raw<T[]>([]);
  readonly #deps: RuntimeVersionsDeps<T>;
  readonly #actions: Actions;
  readonly #lists = new Newest();

  /** The versions have not been read yet: not known to be none. */
  get pending(): boolean {
    return this.#lists.pending;
  }

  /** The last reading of the versions failed: its error, until an answer comes. */
  get error(): string | null {
    return this.#lists.error;
  }

  constructor(deps: RuntimeVersionsDeps<T>) {
    this.#deps = deps;
    this.#actions = new Actions({ ...deps, refresh: () => this.load() });
  }

  load(): Promise<boolean> {
    return this.#lists.load(
      () => this.#deps.list(),
      (list) => (this.versions = list),
      this.#deps.notify,
    );
  }

  /** The major's install or update is under way. */
  busy(major: string): boolean {
    return this.#actions.busy(major);
  }

  /** Installs or updates a major; the list is read again whether it worked or not. */
  install(major: string): void {
    void this.#actions.run(() => this.#deps.install(major), {
      busy: major,
      refreshOnFailure: true,
    });
  }
}
