// The Requests view's state and actions: the request log polled while live,
// the site filter, the open row with its detail and causal chain, replay,
// copy-as, the explain bundle and the SQL-capture toggle. Every outcome goes
// to the view's message line; this view shows no toast.
import { copyText } from "../../lib/copy";
import { Newest } from "../../lib/newest.svelte";
import type { RequestChain, RequestDetail, RequestEntry, SqlCaptureState } from "../../lib/types";
import { TrafficLog, type TrafficDeps } from "../traffic/traffic-log.svelte";
import { explainText } from "./explain";
import { requestStats } from "./stats";

export const REQUESTS_POLL_MS = 1000;
export const REQUEST_LIMIT = 200;
export const NO_SUCH_REQUEST = "No request with that id";
export const EXPLAIN_COPIED = "Copied debugging bundle — paste it into your AI assistant";
export const CAPTURE_TIP = "Correlate SQL queries with requests (MySQL)";
export const CAPTURE_UNKNOWN = "SQL capture state unknown";

export class RequestsState extends TrafficLog {
  filter = $state("");
  chain = $state.raw<RequestChain | null>(null);
  capture = $state.raw<SqlCaptureState | null>(null);
  readonly #captureReads = new Newest();

  readonly stats = $derived(requestStats(this.entries));

  /** `site`: the site carried into the view, its first filter. */
  constructor(deps: TrafficDeps, site: string | null) {
    super(deps);
    this.filter = site ?? "";
  }

  get replaying(): boolean {
    return this.actions.busy("replay");
  }

  get capturing(): boolean {
    return this.actions.busy("capture");
  }

  protected list(): Promise<RequestEntry[]> {
    const site = this.filter;
    return this.deps.api.requestLog(site === "" ? null : site, REQUEST_LIMIT);
  }

  protected readDetail(id: number): Promise<RequestDetail | null> {
    return this.deps.api.requestDetail(id);
  }

  protected toTest(id: number, format: string): Promise<string> {
    return this.deps.api.requestToTest(id, format);
  }

  /** The chain is asked for only once the detail has answered. */
  protected async followDetail(id: number): Promise<void> {
    await this.openLoads.load(
      () => this.deps.api.requestChain(id),
      (chain) => (this.chain = chain),
      this.report,
    );
  }

  protected closeDetail(): void {
    super.closeDetail();
    this.chain = null;
  }

  /** Why the capture state could not be read, until it is read or set. */
  get captureError(): string | null {
    return this.#captureReads.error;
  }

  /**
   * Reads the capture state; a failure leaves none held and is kept in
   * `captureError`. Before the first answer the toggle turns capture on.
   */
  async readCapture(): Promise<void> {
    await this.#captureReads.load(
      () => this.deps.api.sqlCaptureStatus(),
      (state) => (this.capture = state),
    );
  }

  setFilter(site: string): void {
    this.filter = site;
    this.polls.drop();
    void this.poll();
  }

  /** Sets capture the other way; while its state is unknown after a failed read, reads it again instead. */
  async toggleCapture(): Promise<void> {
    if (this.captureError !== null) return this.readCapture();
    const enable = !(this.capture?.enabled ?? false);
    await this.actions.run(() => this.deps.api.sqlCaptureSet(enable), {
      busy: "capture",
      report: this.report,
      message: (state) => state.note,
      after: (state) => {
        // a read still on its way knows the state from before
        this.#captureReads.answered();
        this.capture = state;
      },
    });
  }

  async replay(id: number): Promise<void> {
    await this.actions.run(() => this.deps.api.replayRequest(id), {
      busy: "replay",
      report: this.report,
      message: ([status, ms]) => `Replayed → ${status} in ${ms}ms`,
      after: () => this.poll(),
    });
  }

  /** Copies the debugging bundle, or says there is no such request. */
  async explain(id: number): Promise<void> {
    const { api, clipboard } = this.deps;
    await this.actions.run(
      async () => {
        const bundle = await api.explainRequest(id);
        if (bundle === null) return NO_SUCH_REQUEST;
        return copyText(clipboard, explainText(id, bundle), { done: EXPLAIN_COPIED });
      },
      { busy: "explain", report: this.report, after: null },
    );
  }
}
