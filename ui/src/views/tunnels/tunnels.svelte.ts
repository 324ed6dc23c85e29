// The Tunnels view's state and actions: the tunnel cards and the request
// inspector polled every 1500 ms, the share form, and each card's Stop,
// copy and open. Outcomes are toasts.
import { Actions } from "../../lib/actions.svelte";
import { copyFailed, copyText, PUBLIC_URL_COPIED } from "../../lib/copy";
import { Newest } from "../../lib/newest.svelte";
import { isWebUrl } from "../../lib/openable";
import type { TunnelRequestEntry, TunnelStatus } from "../../lib/types";
import { byIndex, reuseRows } from "../../lib/rows";
import type { SiteRef, TrafficDeps } from "../traffic/traffic-log.svelte";

export const TUNNELS_POLL_MS = 1500;

/** Blank text is no value. */
function optional(text: string): string | null {
  const trimmed = text.trim();
  return trimmed === "" ? null : trimmed;
}

export class TunnelsState {
  tunnels = $state.raw<TunnelStatus[]>([]);
  requests = $state.raw<TunnelRequestEntry[]>([]);
  /** when the tunnel list last arrived: the uptimes are worked out from it */
  now = $state(0);
  site = $state("");
  subdomain = $state("");
  basicAuth = $state("");
  /** The share form's and the cards' calls: "share", and "stop:" or "open:" with the card's site. */
  readonly actions: Actions;

  readonly #deps: TrafficDeps;
  readonly #lists = new Newest();
  readonly #requests = new Newest();

  /** `sites`: the sites known when the view opens; the first one is selected. */
  /** The last reading of the tunnel list failed: its error, until an answer comes. */
  get error(): string | null {
    return this.#lists.error;
  }

  /** The tunnel list has not been read yet: not known to be empty. */
  get pending(): boolean {
    return this.#lists.pending;
  }

  /** The requests are still to come: not read yet, and the list they follow not failed. */
  get requestsPending(): boolean {
    return this.#requests.pending && this.#lists.error === null;
  }

  /** The same for the inspected requests. */
  get requestsError(): string | null {
    return this.#requests.error;
  }

  constructor(deps: TrafficDeps, sites: readonly SiteRef[]) {
    this.#deps = deps;
    this.actions = new Actions({ ...deps, refresh: () => this.poll() });
    this.site = sites[0]?.name ?? "";
  }

  get starting(): boolean {
    return this.actions.busy("share");
  }

  /** The tunnel list, then the requests of every tunnel; a failed list skips the requests. */
  async poll(): Promise<void> {
    const { api, clock } = this.#deps;
    const listed = await this.#lists.load(
      () => api.tunnelList(),
      (tunnels) => {
        this.tunnels = reuseRows(this.tunnels, tunnels, (t) => t.site);
        this.now = clock.now();
      },
    );
    if (!listed) return;
    await this.#requests.load(
      () => api.tunnelRequests(null),
      (requests) => {
        this.requests = reuseRows(this.requests, requests, byIndex);
      },
    );
  }

  async share(): Promise<void> {
    const site = this.site;
    if (site === "" || this.starting) return;
    const { api } = this.#deps;
    const call = () => api.tunnelStart(site, optional(this.subdomain), optional(this.basicAuth));
    await this.actions.run(call, {
      busy: "share",
      message: (list) => `Sharing ${site} → ${list[0]?.public_url ?? ""}`,
      after: () => {
        this.subdomain = "";
        this.basicAuth = "";
        void this.poll();
      },
    });
  }

  /** Stops the card's tunnel; `site` is the card's, the shared site's hostname. */
  async stop(site: string): Promise<void> {
    await this.actions.run(() => this.#deps.api.tunnelStop(site), { busy: `stop:${site}` });
  }

  async copyUrl(url: string): Promise<void> {
    const texts = { done: PUBLIC_URL_COPIED, refused: copyFailed };
    await this.actions.run(() => copyText(this.#deps.clipboard, url, texts), { after: null });
  }

  /** Opens the public URL when it is a web address; a failure is dropped. */
  async open(site: string, url: string): Promise<void> {
    if (!isWebUrl(url)) return;
    await this.actions.run(() => this.#deps.api.openUrl(url), {
      busy: `open:${site}`,
      after: null,
      fail: () => {},
    });
  }
}
