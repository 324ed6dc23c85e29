// The Requests view's state and actions: the request log polled while live,
// the site filter, the open row with its detail and causal chain, replay,
// copy-as, the explain bundle and the SQL-capture toggle. Every outcome goes
// to the view's message line; this view shows no toast.
import type { TrafficDeps } from "../traffic/deps";
import { byId, reuseRows } from "../traffic/rows";
import { Newest } from "../../lib/newest.svelte";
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
  /** the open row's detail and chain: a row left drops them */
  readonly #open = new Newest();
  /** the log: a filter left drops its answers */
  readonly #polls = new Newest();

  /** `site`: the site carried into the view, its first filter. */
  constructor(deps: TrafficDeps, site: string | null) {
    this.#deps = deps;
    this.filter = site ?? "";
  }

  /** Reads the log while live. A failure leaves the entries as they are. */
  async poll(): Promise<void> {
    if (!this.live) return;
    const site = this.filter;
    await this.#polls.load(
      () => this.#deps.api.requestLog(site === "" ? null : site, REQUEST_LIMIT),
      (rows) => {
        this.entries = reuseRows(this.entries, rows, byId);
      },
    );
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
    this.#polls.drop();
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
    this.#open.drop();
    if (this.openId === id) {
      this.openId = null;
      return;
    }
    this.openId = id;
    const { api } = this.#deps;
    const report = (text: string) => (this.message = text);
    const detailed = await this.#open.load(
      () => api.requestDetail(id),
      (detail) => (this.detail = detail),
      report,
    );
    if (detailed)
      await this.#open.load(
        () => api.requestChain(id),
        (chain) => (this.chain = chain),
        report,
      );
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
