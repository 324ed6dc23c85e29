// The Logs view's state: the sources, the selected one's newest entries
// (read again every few seconds), the search and the chosen entry.
import { Actions } from "../../lib/actions.svelte";
import type { App } from "../../lib/app";
import { Newest } from "../../lib/newest.svelte";
import { byIndex, reuseRows } from "../../lib/rows";
import type { LogEntry, LogSource } from "../../lib/types";
import { ENTRY_LIMIT, NO_SITE_LOG, startPick, visibleEntries } from "./logs";

export type LogViewerDeps = Pick<App, "api" | "notify" | "confirm">;

export class LogViewer {
  sources = $state.raw<LogSource[]>([]);
  selected = $state<string | null>(null);
  entries = $state.raw<LogEntry[]>([]);
  chosen = $state.raw<LogEntry | null>(null);
  search = $state("");
  readonly visible = $derived(visibleEntries(this.entries, this.search));
  /** The Refresh button's call: "refresh". */
  readonly actions: Actions;

  readonly #deps: LogViewerDeps;
  readonly #sourceLoads = new Newest();
  // Entries of a source the user has left, or overtaken by a newer reading,
  // are dropped.
  readonly #entryLoads = new Newest();

  /** The last reading of the sources failed: its error, until an answer comes. */
  get sourcesError(): string | null {
    return this.#sourceLoads.error;
  }

  /** The sources have not been read yet: not known to be none. */
  get sourcesPending(): boolean {
    return this.#sourceLoads.pending;
  }

  /** The entries to show are still to come: no source read yet, or the selected one's not yet. */
  get entriesPending(): boolean {
    return this.sourcesPending || (this.selected !== null && this.#entryLoads.pending);
  }

  /** The same for the selected source's entries. */
  get entriesError(): string | null {
    return this.#entryLoads.error;
  }

  constructor(deps: LogViewerDeps) {
    this.#deps = deps;
    this.actions = new Actions({ ...deps, refresh: () => {} });
  }

  /** Reads the sources, then selects the site's log (`sitePath`) or the first source. */
  async start(sitePath: string | null): Promise<void> {
    const shown = await this.#sourceLoads.load(
      () => this.#deps.api.logSources(),
      (list) => (this.sources = list),
      this.#deps.notify,
    );
    if (!shown) return;
    const pick = startPick(this.sources, sitePath, this.selected);
    if (pick.noSiteLog) this.#deps.notify(NO_SITE_LOG);
    if (pick.select !== null) this.select(pick.select);
  }

  select(path: string): void {
    // Entries of another source never show under this one.
    if (path !== this.selected) this.entries = [];
    this.selected = path;
    this.chosen = null;
    this.#entryLoads.drop();
    void this.loadEntries();
  }

  async loadEntries(): Promise<void> {
    const path = this.selected;
    if (path === null) return;
    await this.#entryLoads.load(
      () => this.#deps.api.logEntries(path, ENTRY_LIMIT),
      // Entries have no identity of their own: one that a reading leaves as
      // it was, in its place, keeps its record, so its row (and the choice
      // of it) stays, and a reading that changes nothing draws nothing.
      (list) => (this.entries = reuseRows(this.entries, list, byIndex)),
      this.#deps.notify,
    );
  }

  /** The Refresh button: the entries read again, the button busy meanwhile. */
  refresh(): Promise<boolean> {
    return this.actions.run(() => this.loadEntries(), { busy: "refresh", after: null });
  }
}
