// The Webhooks view's state and actions: captured hooks polled while live,
// the open hook's detail, re-delivery to the user's target, copy-as and
// Clear. Outcomes go to the view's message line; a re-delivery also toasts.
import type { RequestDetail, RequestEntry } from "../../lib/types";
import { TrafficLog, type SiteRef, type TrafficDeps } from "../traffic/traffic-log.svelte";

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

export class WebhooksState extends TrafficLog {
  target = $state("");

  /** `sites`: the sites known when the view opens; they set the first target. */
  constructor(deps: TrafficDeps, sites: readonly SiteRef[]) {
    super(deps);
    this.target = `https://${sampleHost(sites)}/`;
  }

  get delivering(): boolean {
    return this.actions.busy("deliver");
  }

  get clearing(): boolean {
    return this.actions.busy("clear");
  }

  protected list(): Promise<RequestEntry[]> {
    return this.deps.api.hookList(HOOK_LIMIT);
  }

  protected readDetail(id: number): Promise<RequestDetail | null> {
    return this.deps.api.hookDetail(id);
  }

  protected toTest(id: number, format: string): Promise<string> {
    return this.deps.api.hookToTest(id, format);
  }

  async redeliver(id: number): Promise<void> {
    const to = this.target.trim();
    if (to === "") {
      this.message = NO_TARGET;
      return;
    }
    await this.actions.run(() => this.deps.api.hookReplayTo(id, to), {
      busy: "deliver",
      report: this.report,
      message: ([status, ms]) => `Delivered → ${status} in ${ms}ms`,
      after: ([status]) => this.deps.notify(`Webhook re-delivered → ${status}`),
    });
  }

  /** Empties the capture list; polls asked before it answered are dropped. */
  async clear(): Promise<void> {
    await this.actions.run(() => this.deps.api.hookClear(), {
      busy: "clear",
      report: this.report,
      message: () => CLEARED,
      after: () => {
        this.polls.answered();
        this.entries = [];
        this.closeDetail();
        this.openId = null;
      },
    });
  }
}
