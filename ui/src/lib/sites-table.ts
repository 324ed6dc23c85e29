// The Sites table's own state and actions: the tunnel and dev polls, and one
// method per control. Busy flags stop the dev, share and container buttons
// from being pressed twice while their action runs; every failure is shown
// as its text, unchanged.
import type { Api } from "./api";
import type { Clock, TimerHandle } from "./clock";
import { confirmDialog } from "./native";
import { errorText, type Notify } from "./notify";
import { removeQuestion, shareToast, siteUrl } from "./sites";
import type { Invoke } from "./transport";
import type { SiteStatus } from "./types";

export const SITES_POLL_MS = 2500;
export const URL_COPIED = "Public URL copied";

export interface SitesTableState {
  /** host name → public URL of each running tunnel */
  tunnels: Record<string, string>;
  /** names of the sites whose dev processes run */
  dev: string[];
  devBusy: Record<string, boolean>;
  shareBusy: Record<string, boolean>;
  containerBusy: Record<string, boolean>;
}

export function emptySitesTableState(): SitesTableState {
  return { tunnels: {}, dev: [], devBusy: {}, shareBusy: {}, containerBusy: {} };
}

export interface SitesTableDeps {
  api: Api;
  invoke: Invoke;
  notify: Notify;
  /** the shell's refresh; started, not awaited */
  onchange: () => void;
  clock: Clock;
  writeClipboard: (text: string) => Promise<void>;
  remember: (name: string) => void;
}

export type ContainerAction = "restart" | "stop" | "start";

export class SitesTable {
  private timer: TimerHandle | null = null;

  constructor(
    readonly state: SitesTableState,
    private readonly deps: SitesTableDeps,
  ) {}

  start(): void {
    void this.poll();
    this.timer = this.deps.clock.setInterval(() => void this.poll(), SITES_POLL_MS);
  }

  stop(): void {
    if (this.timer !== null) this.deps.clock.clearInterval(this.timer);
    this.timer = null;
  }

  async poll(): Promise<void> {
    try {
      const tunnels = await this.deps.api.tunnelList();
      const map: Record<string, string> = {};
      for (const tunnel of tunnels) map[tunnel.site] = tunnel.public_url;
      this.state.tunnels = map;
    } catch {
      // keep the previous tunnels
    }
    try {
      this.state.dev = await this.deps.api.devList();
    } catch {
      // keep the previous dev list
    }
  }

  isShared(site: SiteStatus): boolean {
    return Object.hasOwn(this.state.tunnels, site.hostname);
  }

  isDevRunning(site: SiteStatus): boolean {
    return this.state.dev.includes(site.name);
  }

  open(site: SiteStatus): void {
    this.deps.remember(site.name);
    this.deps.api.openUrl(siteUrl(site)).catch(() => {});
  }

  reveal(site: SiteStatus): void {
    this.deps.api.openPath(site.path).catch(() => {});
  }

  /** An action whose message is shown and after which the shell refreshes. */
  private async changing(call: () => Promise<string>): Promise<void> {
    try {
      this.deps.notify(await call());
      this.deps.onchange();
    } catch (reason) {
      this.deps.notify(errorText(reason));
    }
  }

  toggleSecure(site: SiteStatus): Promise<void> {
    return this.changing(() => this.deps.api.secure(site.name, !site.secure));
  }

  isolate(site: SiteStatus, version: string): Promise<void> {
    return this.changing(() => this.deps.api.isolate(site.name, version));
  }

  /** The Node select: the empty value clears the site's version. */
  setNode(site: SiteStatus, value: string): Promise<void> {
    return this.changing(() => this.deps.api.setNode(site.name, value === "" ? null : value));
  }

  async dev(site: SiteStatus): Promise<void> {
    const { devBusy } = this.state;
    devBusy[site.name] = true;
    try {
      const running = this.isDevRunning(site);
      const message = running
        ? await this.deps.api.devStop(site.name)
        : await this.deps.api.devStart(site.name);
      this.deps.notify(message);
      void this.poll();
    } catch (reason) {
      this.deps.notify(errorText(reason));
    } finally {
      devBusy[site.name] = false;
    }
  }

  async share(site: SiteStatus): Promise<void> {
    const { shareBusy } = this.state;
    const host = site.hostname;
    shareBusy[host] = true;
    try {
      if (this.isShared(site)) {
        this.deps.notify(await this.deps.api.tunnelStop(host));
      } else {
        const tunnels = await this.deps.api.tunnelStart(site.name, null, null);
        const url = tunnels[0]?.public_url ?? "";
        const copied = await this.deps.writeClipboard(url).then(
          () => true,
          () => false,
        );
        this.deps.notify(shareToast(host, url, copied));
      }
      void this.poll();
    } catch (reason) {
      this.deps.notify(errorText(reason));
    } finally {
      shareBusy[host] = false;
    }
  }

  async copyUrl(url: string): Promise<void> {
    try {
      await this.deps.writeClipboard(url);
      this.deps.notify(URL_COPIED);
    } catch {
      this.deps.notify(url);
    }
  }

  async container(site: SiteStatus, action: ContainerAction): Promise<void> {
    const id = site.docker_id;
    if (!id) return;
    const { containerBusy } = this.state;
    containerBusy[site.name] = true;
    try {
      await this.changing(() => this.deps.api.dockerControl(id, action));
    } finally {
      containerBusy[site.name] = false;
    }
  }

  async forget(site: SiteStatus): Promise<void> {
    try {
      if (!(await confirmDialog(this.deps.invoke, removeQuestion(site)))) return;
    } catch (reason) {
      this.deps.notify(errorText(reason));
      return;
    }
    await this.changing(() => this.deps.api.forgetSite(site.name));
  }
}
