// The palette's state and keys. The lists follow the query, the shell's
// sites, fit problems and commands, and the activity read at each opening.
// A site's action list is applied only while the palette still shows the
// actions of that site from the same entry into actions mode.
import type { Api } from "../../lib/api";
import { Newest } from "../../lib/newest.svelte";
import type { FitProblem, SiteStatus } from "../../lib/types";
import { hintsOf, modeOf, rowsOf, type Item, type Mode, type Row } from "./items";
import { requestActivity, timeMapOf, type TimeMap } from "./recent";

export interface PaletteProps {
  sites: readonly SiteStatus[];
  fit: Record<string, FitProblem[]>;
  commands: readonly Item[];
  actionsFor: (site: SiteStatus) => Promise<Item[]>;
  onclose: () => void;
  onfocus: (site: SiteStatus) => void;
  onopen: (site: SiteStatus) => void;
}

export type ActivityApi = Pick<Api, "siteActivity" | "requestLog">;

export interface PaletteDeps {
  api: ActivityApi;
  picks: () => TimeMap;
  now: () => number;
  /** Gives the search input the keyboard focus after the next render. */
  focusInput: () => void;
  /** Scrolls the selected row into view (nearest edge) after the next render. */
  revealSelected: () => void;
}

export interface PaletteKey {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  /** the caret stands at the end of the query with nothing selected */
  caretAtEnd: boolean;
  preventDefault(): void;
  stopPropagation(): void;
}

export const REQUEST_LOG_LIMIT = 500;

export class Palette {
  query = $state("");
  #selected = $state(0);
  actionsSite = $state.raw<SiteStatus | null>(null);
  actions = $state.raw<Item[]>([]);
  git = $state.raw<TimeMap>(new Map());
  requests = $state.raw<TimeMap>(new Map());
  #savedQuery = "";
  /** a site's actions: every opening and every entry into or exit from actions mode drops them */
  readonly #actionLoads = new Newest();
  /** each opening reads the activity again: an earlier reading's late answer is dropped */
  readonly #gitLoads = new Newest();
  readonly #requestLoads = new Newest();

  private readonly props: () => PaletteProps;
  private readonly deps: PaletteDeps;

  constructor(props: () => PaletteProps, deps: PaletteDeps) {
    this.props = props;
    this.deps = deps;
  }

  readonly mode: Mode = $derived(modeOf(this.query, this.actionsSite));

  readonly rows: Row[] = $derived.by(() => {
    const p = this.props();
    return rowsOf({
      query: this.query,
      actionsSite: this.actionsSite,
      actions: this.actions,
      commands: p.commands,
      sites: p.sites,
      fit: p.fit,
      git: this.git,
      requests: this.requests,
      picks: this.deps.picks,
      now: this.deps.now(),
    });
  });

  readonly hints = $derived(hintsOf(this.mode));

  /** The selected row's index, always a listed row while there are rows. */
  get selected(): number {
    return Math.max(0, Math.min(this.#selected, this.rows.length - 1));
  }

  select(index: number): void {
    this.#selected = index;
  }

  setQuery(query: string): void {
    this.query = query;
    this.#selected = 0;
  }

  /** The `open` property became true. */
  opened(): void {
    this.#actionLoads.drop();
    this.actionsSite = null;
    this.actions = [];
    this.#savedQuery = "";
    this.setQuery("");
    this.deps.focusInput();
    void this.readActivity();
  }

  /**
   * Why what the palette lists could not be read: in actions mode the site's
   * actions, otherwise the activity that orders the recent sites.
   */
  get error(): string | null {
    if (this.mode === "actions") return this.#actionLoads.error;
    return this.#gitLoads.error ?? this.#requestLoads.error;
  }

  /** The recent git activity and requests of the sites; a failure empties its map (see `error`). */
  async readActivity(): Promise<void> {
    const { api } = this.deps;
    const paths = this.props()
      .sites.filter((site) => site.docker !== true)
      .map((site) => site.path);
    await this.#gitLoads.load(
      () => api.siteActivity(paths),
      (activity) => (this.git = timeMapOf(activity)),
      () => (this.git = new Map()),
    );
    await this.#requestLoads.load(
      () => api.requestLog(null, REQUEST_LOG_LIMIT),
      (log) => (this.requests = requestActivity(log)),
      () => (this.requests = new Map()),
    );
  }

  enterActions(site: SiteStatus): void {
    this.#actionLoads.drop();
    this.#savedQuery = this.query;
    this.actionsSite = site;
    this.actions = [];
    this.setQuery("");
    void this.#actionLoads.load(
      () => this.props().actionsFor(site),
      (items) => (this.actions = items),
      () => (this.actions = []),
    );
    this.deps.focusInput();
  }

  leaveActions(): void {
    this.#actionLoads.drop();
    this.actionsSite = null;
    this.actions = [];
    this.setQuery(this.#savedQuery);
    this.deps.focusInput();
  }

  pick(row: Row, command: boolean): void {
    const p = this.props();
    if (row.action) {
      p.onclose();
      row.action.run();
    } else if (row.site) {
      if (command) p.onopen(row.site);
      else p.onfocus(row.site);
      p.onclose();
    }
  }

  #move(step: number): void {
    const n = this.rows.length;
    if (n === 0) return;
    this.#selected = (this.selected + step + n) % n;
    this.deps.revealSelected();
  }

  keydown(e: PaletteKey): void {
    const row = this.rows[this.selected] as Row | undefined;
    if (e.key === "ArrowDown" || (e.ctrlKey && e.key === "n")) {
      e.preventDefault();
      this.#move(1);
    } else if (e.key === "ArrowUp" || (e.ctrlKey && e.key === "p")) {
      e.preventDefault();
      this.#move(-1);
    } else if (e.key === "Enter") {
      e.preventDefault();
      if (row) this.pick(row, e.metaKey || e.ctrlKey);
    } else if (
      (e.key === "Tab" || (e.key === "ArrowRight" && e.caretAtEnd)) &&
      this.mode === "sites" &&
      row?.site
    ) {
      e.preventDefault();
      this.enterActions(row.site);
    } else if (
      (e.key === "ArrowLeft" || e.key === "Backspace") &&
      this.mode === "actions" &&
      this.query === ""
    ) {
      e.preventDefault();
      this.leaveActions();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      if (this.mode === "actions") this.leaveActions();
      else this.props().onclose();
    }
  }
}
