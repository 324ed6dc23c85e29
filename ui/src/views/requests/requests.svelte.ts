// The Requests view's state and actions: the request log polled while live,
// the site filter, the open row with its detail and causal chain, replay,
// copy-as, the explain bundle and the SQL-capture toggle. Every outcome goes
// to the view's message line; this view shows no toast.
import type { TrafficDeps } from "../traffic/deps";
import { LatestReply, OpenRow } from "../traffic/guards";
import { byId, reuseRows } from "../traffic/rows";
import { errorText } from "../../lib/toast.svelte";
import { copyAs } from "../traffic/test-formats";
import type { RequestChain, RequestDetail, RequestEntry, SqlCaptureState } from "../../lib/types";
import { explainText } from "./explain";
import { requestStats } from "./stats";

export const REQUESTS_POLL_MS = 1000;
export const REQUEST_LIMIT = 200;
export const NO_SUCH_REQUEST = "No request with that id";
export const EXPLAIN_COPIED = "Copied debugging bundle — paste it into your AI assistant";
export const CAPTURE_TIP = "Correlate SQL queries with requests (MySQL)";

export class RequestsState {
  entries = $state.raw<RequestEntry[]>([]);
  filter = $state("");
  live = $state(true);
  openId = $state<number | null>(null);
  detail = $state.raw<RequestDetail | null>(null);
  chain = $state.raw<RequestChain | null>(null);
  capture = $state.raw<SqlCaptureState | null>(null);
  replaying = $state(false);
  capturing = $state(false);
  /** the copy and explain buttons' calls in flight, by format ("explain" for the bundle) */
  copying = $state<Record<string, boolean>>({});
  message = $state("");

  readonly stats = $derived(requestStats(this.entries));

  readonly #deps: TrafficDeps;
  readonly #open = new OpenRow<number>();
  readonly #polls = new LatestReply();

  /** `site`: the site carried into the view, its first filter. */
  constructor(deps: TrafficDeps, site: string | null) {
    this.#deps = deps;
    this.filter = site ?? "";
  }

  /** Reads the log while live. A failure leaves the entries as they are. */
  async poll(): Promise<void> {
    if (!this.live) return;
    const site = this.filter;
    const ticket = this.#polls.issue();
    let rows: RequestEntry[];
    try {
      rows = await this.#deps.api.requestLog(site === "" ? null : site, REQUEST_LIMIT);
    } catch {
      return;
    }
    // a reply for another filter, or overtaken by a newer poll, is stale
    if (site !== this.filter || !this.#polls.accept(ticket)) return;
    this.entries = reuseRows(this.entries, rows, byId);
  }

  /** Reads the capture state once; a failure leaves none held. */
  async readCapture(): Promise<void> {
    try {
      this.capture = await this.#deps.api.sqlCaptureStatus();
    } catch {
      // no state held: the toggle turns capture on
    }
  }

  setFilter(site: string): void {
    this.filter = site;
    void this.poll();
  }

  /** Going live fetches nothing at once; the next tick does. */
  toggleLive(): void {
    this.live = !this.live;
  }

  async toggleCapture(): Promise<void> {
    this.capturing = true;
    try {
      const state = await this.#deps.api.sqlCaptureSet(!(this.capture?.enabled ?? false));
      this.capture = state;
      this.message = state.note;
    } catch (error) {
      this.message = errorText(error);
    } finally {
      this.capturing = false;
    }
  }

  /** A click on a row: closes it when open, else opens it and fetches its detail, then its chain. */
  async toggle(id: number): Promise<void> {
    this.detail = null;
    this.chain = null;
    if (this.openId === id) {
      this.#open.choose(null);
      this.openId = null;
      return;
    }
    const turn = this.#open.choose(id);
    this.openId = id;
    const { api } = this.#deps;
    try {
      const detail = await api.requestDetail(id);
      if (!this.#open.holds(turn)) return;
      this.detail = detail;
      const chain = await api.requestChain(id);
      if (!this.#open.holds(turn)) return;
      this.chain = chain;
    } catch (error) {
      if (this.#open.holds(turn)) this.message = errorText(error);
    }
  }

  async replay(id: number): Promise<void> {
    this.replaying = true;
    try {
      const [status, ms] = await this.#deps.api.replayRequest(id);
      this.message = `Replayed → ${status} in ${ms}ms`;
      void this.poll();
    } catch (error) {
      this.message = errorText(error);
    } finally {
      this.replaying = false;
    }
  }

  async copyAs(id: number, format: string): Promise<void> {
    this.copying[format] = true;
    const { api, writeClipboard } = this.#deps;
    this.message = await copyAs((f) => api.requestToTest(id, f), writeClipboard, format);
    this.copying[format] = false;
  }

  async explain(id: number): Promise<void> {
    this.copying.explain = true;
    try {
      const bundle = await this.#deps.api.explainRequest(id);
      if (bundle === null) {
        this.message = NO_SUCH_REQUEST;
      } else {
        await this.#deps.writeClipboard(explainText(id, bundle));
        this.message = EXPLAIN_COPIED;
      }
    } catch (error) {
      this.message = errorText(error);
    } finally {
      this.copying.explain = false;
    }
  }
}
