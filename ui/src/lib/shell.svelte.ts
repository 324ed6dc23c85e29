// The application shell's state and operations: the daemon's state re-read
// every 4000 ms, the current view and the site it carries, the one open
// overlay, the Sites filter and focus mode, the fit problems of the sites,
// and the daemon buttons.
import { tick } from "svelte";
import type { Api } from "./api";
import { every, type Clock } from "./clock";
import { siteUrl } from "./format";
import { appVersion, pickFolder, PARK_PICKER_TITLE } from "./native";
import { isWebUrl } from "./openable";
import { errorText, type Notify } from "./toast.svelte";
import type { Invoke } from "./transport";
import type {
  DaemonStatus,
  DiagnosticEntry,
  FitProblem,
  PhpBuildStatus,
  SiteFit,
  SiteStatus,
} from "./types";
import type { ViewId } from "../views/views";

export const REFRESH_MS = 4000;
export const DAEMON_STOPPED = "daemon stopped";
export const DAEMON_STARTED = "daemon started";
export const DAEMON_RESTARTED = "daemon restarted";

/** The overlays; at most one is open at a time. */
export type OverlayId = "palette" | "settings" | "newSite" | "about";

export interface ShellDeps {
  api: Api;
  invoke: Invoke;
  notify: Notify;
  clock: Clock;
  /** Records a pick of the site for the palette's recent list. */
  remember: (name: string) => void;
  /** Puts the keyboard focus in the Sites filter, selecting its text when asked. */
  focusFilter?: (select: boolean) => void;
}

/** Each site's name and PHP version, the sites' order kept. */
export function fitKeyOf(sites: SiteStatus[]): string {
  return sites.map((site) => `${site.name}@${site.php}`).join(",");
}

/** Problems per site name, `dev_only` rows dropped; only sites left with problems. */
export function fitMapOf(fits: SiteFit[]): Record<string, FitProblem[]> {
  const map: Record<string, FitProblem[]> = {};
  for (const fit of fits) {
    const problems = fit.problems.filter((problem) => !problem.dev_only);
    if (problems.length > 0) map[fit.site] = problems;
  }
  return map;
}

// Lists that arrive from the native side are only ever replaced whole, so
// they are kept raw: no per-record proxies when 500 sites arrive.
export class Shell {
  tab = $state<ViewId>("sites");
  running = $state(false);
  status = $state.raw<DaemonStatus | null>(null);
  sites = $state.raw<SiteStatus[]>([]);
  php = $state.raw<PhpBuildStatus[]>([]);
  nodeMajors = $state.raw<string[]>([]);
  diagnostics = $state.raw<DiagnosticEntry[]>([]);
  loading = $state(true);
  overlay = $state<OverlayId | null>(null);
  filter = $state("");
  focused = $state<string | null>(null);
  /** The site a palette action carries into the Requests, Database or Logs view. */
  navSite = $state.raw<SiteStatus | null>(null);
  fit = $state.raw<Record<string, FitProblem[]>>({});
  fitKey = $state("");
  appVersion = $state("");
  restarting = $state(false);

  /** The PHP versions of the builds, in list order. */
  readonly phpVersions = $derived(this.php.map((build) => build.version));
  /** The daemon runs another version than this application. */
  readonly versionMismatch = $derived(
    this.status !== null && this.appVersion !== "" && this.status.version !== this.appVersion,
  );

  /** The Sites filter field while it is shown; set by the Sites page. */
  filterInput = $state.raw<HTMLInputElement | null>(null);
  private stop: (() => void) | null = null;

  constructor(private readonly deps: ShellDeps) {}

  mount(): void {
    this.stop = every(this.deps.clock, REFRESH_MS, () => void this.refresh());
    appVersion(this.deps.invoke).then(
      (version) => {
        this.appVersion = version;
      },
      () => {},
    );
  }

  unmount(): void {
    this.stop?.();
    this.stop = null;
  }

  async refresh(): Promise<void> {
    const { api, notify } = this.deps;
    try {
      this.running = await api.daemonRunning();
      this.settle();
      if (!this.running) {
        this.status = null;
        this.sites = [];
        return;
      }
      const [status, sites, php] = await Promise.all([
        api.status(),
        api.listSites(),
        api.phpList(),
      ]);
      this.status = status;
      this.sites = sites;
      this.php = php;
      this.settle();
      const nodes = await api.nodeList();
      this.nodeMajors = nodes.filter((node) => node.installed).map((node) => node.major);
      if (this.tab === "doctor") this.diagnostics = await api.doctor();
    } catch (reason) {
      notify(errorText(reason));
    } finally {
      this.loading = false;
      this.settle();
    }
  }

  /** Follow-ups of a change of the running flag, the sites or loading. */
  private settle(): void {
    const key = fitKeyOf(this.sites);
    if (this.running && key !== "" && key !== this.fitKey) {
      this.fitKey = key;
      this.deps.api.siteFit().then(
        (fits) => {
          this.fit = fitMapOf(fits);
        },
        () => {},
      );
    }
    if (
      !this.loading &&
      this.focused !== null &&
      !this.sites.some((site) => site.name === this.focused)
    ) {
      this.focused = null;
    }
  }

  /** The toolbar's Start/Stop and the content's "Start daemon". */
  async daemonButton(): Promise<void> {
    const { api, notify } = this.deps;
    this.loading = true;
    try {
      if (this.running) {
        await api.stopDaemon();
        notify(DAEMON_STOPPED);
      } else {
        await api.startDaemon();
        notify(DAEMON_STARTED);
      }
    } catch (reason) {
      notify(errorText(reason));
    }
    await this.refresh();
  }

  /** The version bar's "Restart daemon". */
  async restartDaemon(): Promise<void> {
    const { api, notify } = this.deps;
    this.restarting = true;
    try {
      await api.restartDaemon();
      notify(DAEMON_RESTARTED);
    } catch (reason) {
      notify(errorText(reason));
    }
    this.restarting = false;
    await this.refresh();
  }

  async parkFolder(): Promise<void> {
    const { api, notify, invoke } = this.deps;
    let path: string | null;
    try {
      path = await pickFolder(invoke, PARK_PICKER_TITLE);
    } catch (reason) {
      notify(errorText(reason));
      return;
    }
    if (path === null) return;
    try {
      notify(await api.park(path));
    } catch (reason) {
      notify(errorText(reason));
    }
    await this.refresh();
  }

  /**
   * Shows a view, carrying `site` into it (the Requests, Database and Logs
   * views read it when they are created); a sidebar click carries none.
   */
  goTo(id: ViewId, site: SiteStatus | null = null): void {
    this.navSite = site;
    this.tab = id;
    if (id !== "doctor" || !this.running) return;
    this.deps.api.doctor().then(
      (diagnostics) => {
        this.diagnostics = diagnostics;
      },
      () => {},
    );
  }

  focusSite(site: SiteStatus): void {
    this.deps.remember(site.name);
    this.filter = "";
    this.focused = site.name;
    this.tab = "sites";
  }

  /**
   * Opens the site in the browser, when its URL is a web address, and records
   * the pick; a failure is dropped.
   */
  openSite(site: SiteStatus): void {
    this.deps.remember(site.name);
    const url = siteUrl(site);
    if (isWebUrl(url)) this.deps.api.openUrl(url).catch(() => {});
  }

  clearFocus(): void {
    this.focused = null;
    this.filter = "";
    this.focusFilter(false);
  }

  focusFilter(select: boolean): void {
    if (this.deps.focusFilter) return this.deps.focusFilter(select);
    void tick().then(() => {
      this.filterInput?.focus();
      if (select) this.filterInput?.select();
    });
  }

  openOverlay(id: OverlayId): void {
    this.overlay = id;
  }

  /** Closes the open overlay; closing the New site dialog refreshes. */
  closeOverlay(): void {
    const was = this.overlay;
    this.overlay = null;
    if (was === "newSite") void this.refresh();
  }
}
