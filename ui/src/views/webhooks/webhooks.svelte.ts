// The Webhooks view's state and actions: captured hooks polled while live,
// the open hook's detail, re-delivery to the user's target, copy-as and
// Clear. Outcomes go to the view's message line; a re-delivery also toasts.
import type { SiteRef, TrafficDeps } from "../traffic/deps";
import { byId, reuseRows } from "../traffic/rows";
import { Newest } from "../../lib/newest.svelte";
import { errorText } from "../../lib/toast.svelte";
import { copyAs } from "../traffic/test-formats";
import type { RequestDetail, RequestEntry } from "../../lib/types";

export const HOOKS_POLL_MS = 1000;
export const HOOK_LIMIT = 200;
export const NO_TARGET = "Enter a target URL first";
export const CLEARED = "Cleared";

/** The host shown in the hook URL and the first target: the first site's, or myapp.test. */
export function sampleHost(sites: readonly SiteRef[]): string {
  return sites[0]?.hostname ?? "myapp.test";
}

export function hookUrl(sites: readonly SiteRef[]): string {
  return `https://${sampleHost(sites)}/__pelto/hooks/stripe`;
}

/** The command that shares the first site, for a public hook URL. */
export function shareCommand(sites: readonly SiteRef[]): string {
  return `pelto share ${sites[0]?.name ?? "<site>"}`;
}

export class WebhooksState {
  hooks = $state.raw<RequestEntry[]>([]);
  live = $state(true);
  openId = $state<number | null>(null);
  detail = $state.raw<RequestDetail | null>(null);
  target = $state("");
  delivering = $state(false);
  clearing = $state(false);
  copying = $state<Record<string, boolean>>({});
  message = $state("");

  readonly #deps: TrafficDeps;
  /** the open hook's detail: a hook left drops it */
  readonly #open = new Newest();
  readonly #polls = new Newest();

  /** `sites`: the sites known when the view opens; they set the first target. */
  constructor(deps: TrafficDeps, sites: readonly SiteRef[]) {
    this.#deps = deps;
    this.target = `https://${sampleHost(sites)}/`;
  }

  /** Reads the captured hooks while live. A failure leaves the list as it is. */
  async poll(): Promise<void> {
    if (!this.live) return;
    await this.#polls.load(
      () => this.#deps.api.hookList(HOOK_LIMIT),
      (rows) => {
        this.hooks = reuseRows(this.hooks, rows, byId);
      },
    );
  }

  /** Going live fetches nothing at once; the next tick does. */
  toggleLive(): void {
    this.live = !this.live;
  }

  /** A click on a row: closes it when open, else opens it and fetches its detail. */
  async toggle(id: number): Promise<void> {
    this.detail = null;
    this.#open.drop();
    if (this.openId === id) {
      this.openId = null;
      return;
    }
    this.openId = id;
    await this.#open.load(
      () => this.#deps.api.hookDetail(id),
      (detail) => (this.detail = detail),
      (text) => (this.message = text),
    );
  }

  async redeliver(id: number): Promise<void> {
    const to = this.target.trim();
    if (to === "") {
      this.message = NO_TARGET;
      return;
    }
    this.delivering = true;
    try {
      const [status, ms] = await this.#deps.api.hookReplayTo(id, to);
      this.message = `Delivered → ${status} in ${ms}ms`;
      this.#deps.notify(`Webhook re-delivered → ${status}`);
    } catch (error) {
      this.message = errorText(error);
    } finally {
      this.delivering = false;
    }
  }

  async copyAs(id: number, format: string): Promise<void> {
    this.copying[format] = true;
    const { api, writeClipboard } = this.#deps;
    this.message = await copyAs((f) => api.hookToTest(id, f), writeClipboard, format);
    this.copying[format] = false;
  }

  /** Empties the capture list; polls asked before it answered are dropped. */
  async clear(): Promise<void> {
    this.clearing = true;
    try {
      await this.#deps.api.hookClear();
      this.#polls.drop();
      this.hooks = [];
      this.#open.drop();
      this.openId = null;
      this.detail = null;
      this.message = CLEARED;
    } catch (error) {
      this.message = errorText(error);
    } finally {
      this.clearing = false;
    }
  }
}
