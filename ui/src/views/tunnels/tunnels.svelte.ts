// The Tunnels view's state and actions: the tunnel cards and the request
// inspector polled every 1500 ms, the share form, and each card's Stop,
// copy and open. Outcomes are toasts.
import type { SiteRef, TrafficDeps } from "../traffic/deps";
import { byIndex, reuseRows } from "../traffic/rows";
import { Newest } from "../../lib/newest.svelte";
import { errorText } from "../../lib/toast.svelte";
import type { TunnelRequestEntry, TunnelStatus } from "../../lib/types";

export const TUNNELS_POLL_MS = 1500;
export const URL_COPIED = "Public URL copied";
export const COPY_FAILED = "copy failed";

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
  starting = $state(false);
  /** the cards' calls in flight: "stop:" or "open:" and the card's site */
  busy = $state<Record<string, boolean>>({});

  readonly #deps: TrafficDeps;
  readonly #lists = new Newest();
  readonly #requests = new Newest();

  /** `sites`: the sites known when the view opens; the first one is selected. */
  constructor(deps: TrafficDeps, sites: readonly SiteRef[]) {
    this.#deps = deps;
    this.site = sites[0]?.name ?? "";
  }

  /** The tunnel list, then the requests of every tunnel; a failed list skips the requests. */
  async poll(): Promise<void> {
    const { api, now } = this.#deps;
    const listed = await this.#lists.load(
      () => api.tunnelList(),
      (tunnels) => {
        this.tunnels = reuseRows(this.tunnels, tunnels, (t) => t.site);
        this.now = now();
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
    this.starting = true;
    try {
      const list = await this.#deps.api.tunnelStart(
        site,
        optional(this.subdomain),
        optional(this.basicAuth),
      );
      this.#deps.notify(`Sharing ${site} → ${list[0]?.public_url ?? ""}`);
      this.subdomain = "";
      this.basicAuth = "";
      void this.poll();
    } catch (error) {
      this.#deps.notify(errorText(error));
    } finally {
      this.starting = false;
    }
  }

  /** Stops the card's tunnel; `site` is the card's, the shared site's hostname. */
  async stop(site: string): Promise<void> {
    const key = `stop:${site}`;
    this.busy[key] = true;
    try {
      this.#deps.notify(await this.#deps.api.tunnelStop(site));
      void this.poll();
    } catch (error) {
      this.#deps.notify(errorText(error));
    } finally {
      this.busy[key] = false;
    }
  }

  async copyUrl(url: string): Promise<void> {
    try {
      await this.#deps.writeClipboard(url);
      this.#deps.notify(URL_COPIED);
    } catch {
      this.#deps.notify(COPY_FAILED);
    }
  }

  /** Opens the public URL; a failure is dropped. */
  async open(site: string, url: string): Promise<void> {
    const key = `open:${site}`;
    this.busy[key] = true;
    try {
      await this.#deps.api.openUrl(url);
    } catch {
      // nothing to show
    } finally {
      this.busy[key] = false;
    }
  }
}
