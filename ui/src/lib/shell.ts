// The application shell's state and operations: the daemon's state re-read
// every 4000 ms, the current tab, the Sites filter and focus mode, the fit
// problems of the sites, and the daemon buttons. The component that draws
// the shell hands in a reactive state object; everything here mutates it.
import type { Api } from "./api";
import type { Clock, TimerHandle } from "./clock";
import { appVersion, pickFolder, PARK_PICKER_TITLE } from "./native";
import { errorText, type Notify, type ToastState } from "./notify";
import { siteUrl } from "./sites";
import type { Invoke } from "./transport";
import type {
  DaemonStatus,
  DiagnosticEntry,
  FitProblem,
  PhpBuildStatus,
  SiteFit,
  SiteStatus,
} from "./types";
import type { ViewId } from "./views";

export const REFRESH_MS = 4000;
export const DAEMON_STOPPED = "daemon stopped";
export const DAEMON_STARTED = "daemon started";
export const DAEMON_RESTARTED = "daemon restarted";

export interface ShellState extends ToastState {
  tab: ViewId;
  running: boolean;
  status: DaemonStatus | null;
  sites: SiteStatus[];
  php: PhpBuildStatus[];
  nodeMajors: string[];
  diagnostics: DiagnosticEntry[];
  loading: boolean;
  paletteOpen: boolean;
  settingsOpen: boolean;
  newSiteOpen: boolean;
  aboutOpen: boolean;
  filter: string;
  focused: string | null;
  navSite: SiteStatus | null;
  fit: Record<string, FitProblem[]>;
  fitKey: string;
  appVersion: string;
  restarting: boolean;
}

export function initialShellState(): ShellState {
  return {
    tab: "sites",
    running: false,
    status: null,
    sites: [],
    php: [],
    nodeMajors: [],
    diagnostics: [],
    toast: null,
    loading: true,
    paletteOpen: false,
    settingsOpen: false,
    newSiteOpen: false,
    aboutOpen: false,
    filter: "",
    focused: null,
    navSite: null,
    fit: {},
    fitKey: "",
    appVersion: "",
    restarting: false,
  };
}

export interface ShellDeps {
  api: Api;
  invoke: Invoke;
  notify: Notify;
  clock: Clock;
  remember: (name: string) => void;
  /** Puts the keyboard focus in the Sites filter field, selecting its text when asked. */
  focusFilter: (select: boolean) => void;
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

export function versionMismatch(state: ShellState): boolean {
  return (
    state.status !== null && state.appVersion !== "" && state.status.version !== state.appVersion
  );
}

export class Shell {
  private timer: TimerHandle | null = null;

  constructor(
    readonly state: ShellState,
    private readonly deps: ShellDeps,
  ) {}

  mount(): void {
    void this.refresh();
    this.timer = this.deps.clock.setInterval(() => void this.refresh(), REFRESH_MS);
    appVersion(this.deps.invoke).then(
      (version) => {
        this.state.appVersion = version;
      },
      () => {},
    );
  }

  unmount(): void {
    if (this.timer !== null) this.deps.clock.clearInterval(this.timer);
    this.timer = null;
  }

  async refresh(): Promise<void> {
    const { api, notify } = this.deps;
    const state = this.state;
    try {
      state.running = await api.daemonRunning();
      this.settle();
      if (!state.running) {
        state.status = null;
        state.sites = [];
        return;
      }
      const [status, sites, php] = await Promise.all([
        api.status(),
        api.listSites(),
        api.phpList(),
      ]);
      state.status = status;
      state.sites = sites;
      state.php = php;
      this.settle();
      const nodes = await api.nodeList();
      state.nodeMajors = nodes.filter((node) => node.installed).map((node) => node.major);
      if (state.tab === "doctor") state.diagnostics = await api.doctor();
    } catch (reason) {
      notify(errorText(reason));
    } finally {
      state.loading = false;
      this.settle();
    }
  }

  /** Follow-ups of a change of the running flag, the sites or loading. */
  private settle(): void {
    const state = this.state;
    const key = fitKeyOf(state.sites);
    if (state.running && key !== "" && key !== state.fitKey) {
      state.fitKey = key;
      this.deps.api.siteFit().then(
        (fits) => {
          state.fit = fitMapOf(fits);
        },
        () => {},
      );
    }
    if (
      !state.loading &&
      state.focused !== null &&
      !state.sites.some((site) => site.name === state.focused)
    ) {
      state.focused = null;
    }
  }

  /** The toolbar's Start/Stop and the content's "Start daemon". */
  async daemonButton(): Promise<void> {
    const { api, notify } = this.deps;
    this.state.loading = true;
    try {
      if (this.state.running) {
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
    this.state.restarting = true;
    try {
      await api.restartDaemon();
      notify(DAEMON_RESTARTED);
    } catch (reason) {
      notify(errorText(reason));
    }
    this.state.restarting = false;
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

  /** Awaits an action, shows its message, runs the follow-up and refreshes. */
  async runAction(call: Promise<string>, followUp?: () => void): Promise<void> {
    try {
      this.deps.notify(await call);
      followUp?.();
      await this.refresh();
    } catch (reason) {
      this.deps.notify(errorText(reason));
    }
  }

  private loadDoctorIfShown(): void {
    if (this.state.tab !== "doctor" || !this.state.running) return;
    this.deps.api.doctor().then(
      (diagnostics) => {
        this.state.diagnostics = diagnostics;
      },
      () => {},
    );
  }

  /** A sidebar click. */
  selectTab(id: ViewId): void {
    this.goTo(id);
  }

  goTo(id: ViewId, site: SiteStatus | null = null): void {
    this.state.navSite = site;
    this.state.tab = id;
    this.loadDoctorIfShown();
  }

  focusSite(site: SiteStatus): void {
    this.deps.remember(site.name);
    this.state.filter = "";
    this.state.focused = site.name;
    this.state.tab = "sites";
  }

  openSite(site: SiteStatus): void {
    this.deps.remember(site.name);
    this.deps.api.openUrl(siteUrl(site)).catch(() => {});
  }

  clearFocus(): void {
    this.state.focused = null;
    this.state.filter = "";
    this.deps.focusFilter(false);
  }
}
