// The log both traffic views keep, Requests and Webhooks: the entries polled
// while live, the open entry with its detail, "copy as" a test, and the
// view's message line, where every outcome goes.
import { Actions } from "../../lib/actions.svelte";
import type { App } from "../../lib/app";
import { copyText } from "../../lib/copy";
import { Newest } from "../../lib/newest.svelte";
import type { RequestDetail, RequestEntry } from "../../lib/types";
import { byId, reuseRows } from "../../lib/rows";

/** What the traffic views take from the page's app context. */
export type TrafficDeps = Pick<App, "api" | "notify" | "confirm" | "clipboard" | "clock">;

/** A site as these views read it. */
export interface SiteRef {
  name: string;
  hostname: string;
}

export abstract class TrafficLog {
  entries = $state.raw<RequestEntry[]>([]);
  live = $state(true);
  openId = $state<number | null>(null);
  detail = $state.raw<RequestDetail | null>(null);
  message = $state("");
  /** The buttons' calls; their texts go to the message line, nothing is read again after them. */
  readonly actions: Actions;

  protected readonly deps: TrafficDeps;
  /** the entries: a list emptied or a filter left drops them */
  protected readonly polls = new Newest();
  /** the open entry's detail: an entry left drops it */
  protected readonly openLoads = new Newest();

  /**
   * The entries have not been read yet (while live: off, none are asked
   * for): not known to be none.
   */
  get pending(): boolean {
    return this.polls.pending && this.live;
  }

  /** The last reading of the entries failed: its error, until an answer comes. */
  get error(): string | null {
    return this.polls.error;
  }

  constructor(deps: TrafficDeps) {
    this.deps = deps;
    this.actions = new Actions({ ...deps, refresh: () => {} });
  }

  /** The entries as the daemon lists them now. */
  protected abstract list(): Promise<RequestEntry[]>;
  protected abstract readDetail(id: number): Promise<RequestDetail | null>;
  /** The entry as a test in `format`. */
  protected abstract toTest(id: number, format: string): Promise<string>;
  /** Reads what follows the open entry's detail; nothing by default. */
  protected async followDetail(_id: number): Promise<void> {}

  protected report = (text: string): void => {
    this.message = text;
  };

  /** Reads the entries while live. A failure leaves them as they are. */
  async poll(): Promise<void> {
    if (!this.live) return;
    await this.polls.load(
      () => this.list(),
      (rows) => {
        this.entries = reuseRows(this.entries, rows, byId);
      },
    );
  }

  /** Going live fetches nothing at once; the next tick does. */
  toggleLive(): void {
    this.live = !this.live;
  }

  /** A click on a row: closes it when open, else opens it and fetches its detail. */
  async toggle(id: number): Promise<void> {
    this.closeDetail();
    if (this.openId === id) {
      this.openId = null;
      return;
    }
    this.openId = id;
    const detailed = await this.openLoads.load(
      () => this.readDetail(id),
      (detail) => (this.detail = detail),
      this.report,
    );
    if (detailed) await this.followDetail(id);
  }

  /** Drops the open entry's detail and what is on its way. */
  protected closeDetail(): void {
    this.detail = null;
    this.openLoads.drop();
  }

  /** Asks for the entry as a test in `format` and copies it: "Copied as {format}", or the failure's text. */
  async copyAs(id: number, format: string): Promise<void> {
    const test = () => this.toTest(id, format);
    await this.actions.run(
      () => copyText(this.deps.clipboard, test, { done: `Copied as ${format}` }),
      { busy: format, report: this.report, after: null },
    );
  }
}
