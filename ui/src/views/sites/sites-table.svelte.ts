// The Sites table's own state and actions: the tunnel and dev lists that its
// poll keeps, and one method per control. The dev, share and container
// buttons are busy while their action runs; every failure is shown as its
// text, unchanged.
import { Actions } from "../../lib/actions.svelte";
import type { App } from "../../lib/app";
import { Newest } from "../../lib/newest.svelte";
import { isAbsolutePath } from "../../lib/openable";
import type { SiteStatus } from "../../lib/types";
import { shareSite } from "./share";
import { removeQuestion } from "./sites";

export const SITES_POLL_MS = 2500;

export interface SitesTableDeps extends Pick<App, "api" | "notify" | "confirm" | "clipboard"> {
  /** the shell's refresh; started, not awaited */
  onchange: () => void;
}

export type ContainerAction = "restart" | "stop" | "start";

/** Busy-flag keys of the buttons that have one. */
export const devKey = (site: SiteStatus) => `dev:${site.name}`;
export const shareKey = (site: SiteStatus) => `share:${site.hostname}`;
export const containerKey = (site: SiteStatus) => `container:${site.name}`;

export class SitesTable {
  /** host name → public URL of each running tunnel */
  tunnels = $state.raw<Record<string, string>>({});
  /** names of the sites whose dev processes run */
  devSites = $state.raw<string[]>([]);
  readonly actions: Actions;
  readonly #tunnelLoads = new Newest();
  readonly #devLoads = new Newest();

  constructor(private readonly deps: SitesTableDeps) {
    this.actions = new Actions({
      notify: deps.notify,
      confirm: deps.confirm,
      refresh: deps.onchange,
    });
  }

  /**
   * Why the sharing or dev state could not be read, while it could not: the
   * lists then keep what they last held, which may no longer be true.
   */
  get stateError(): string | null {
    return this.#tunnelLoads.error ?? this.#devLoads.error;
  }

  /**
   * The sharing or dev state has not been read yet since the table was
   * shown: Share and Dev wait for it instead of acting as if nothing ran.
   */
  get statePending(): boolean {
    return this.#tunnelLoads.pending || this.#devLoads.pending;
  }

  /** The tunnels, then the dev list; a failure keeps the previous list (see `stateError`). */
  async poll(): Promise<void> {
    const { api } = this.deps;
    await this.#tunnelLoads.load(
      () => api.tunnelList(),
      (tunnels) => {
        const map: Record<string, string> = {};
        for (const tunnel of tunnels) map[tunnel.site] = tunnel.public_url;
        this.tunnels = map;
      },
    );
    await this.#devLoads.load(
      () => api.devList(),
      (sites) => (this.devSites = sites),
    );
  }

  isShared(site: SiteStatus): boolean {
    return Object.hasOwn(this.tunnels, site.hostname);
  }

  isDevRunning(site: SiteStatus): boolean {
    return this.devSites.includes(site.name);
  }

  /** Reveals the site's folder when its path is absolute; a failure is dropped. */
  reveal(site: SiteStatus): void {
    if (!isAbsolutePath(site.path)) return;
    this.deps.api.openPath(site.path).catch(() => {});
  }

  async toggleSecure(site: SiteStatus): Promise<void> {
    await this.actions.run(() => this.deps.api.secure(site.name, !site.secure));
  }

  async isolate(site: SiteStatus, version: string): Promise<void> {
    await this.actions.run(() => this.deps.api.isolate(site.name, version));
  }

  /** The Node select: the empty value clears the site's version. */
  async setNode(site: SiteStatus, value: string): Promise<void> {
    await this.actions.run(() => this.deps.api.setNode(site.name, value === "" ? null : value));
  }

  async dev(site: SiteStatus): Promise<void> {
    const { api } = this.deps;
    const running = this.isDevRunning(site);
    await this.actions.run(() => (running ? api.devStop(site.name) : api.devStart(site.name)), {
      busy: devKey(site),
      after: () => this.poll(),
    });
  }

  async share(site: SiteStatus): Promise<void> {
    const { api, clipboard } = this.deps;
    const options = { busy: shareKey(site), after: () => this.poll() };
    if (this.isShared(site)) {
      await this.actions.run(() => api.tunnelStop(site.hostname), options);
      return;
    }
    await this.actions.run(() => shareSite(api, clipboard, site), options);
  }

  async container(site: SiteStatus, action: ContainerAction): Promise<void> {
    const id = site.docker_id;
    if (!id) return;
    await this.actions.run(() => this.deps.api.dockerControl(id, action), {
      busy: containerKey(site),
    });
  }

  async forget(site: SiteStatus): Promise<void> {
    await this.actions.run(() => this.deps.api.forgetSite(site.name), {
      confirm: removeQuestion(site),
    });
  }
}
