// The daemon's side of the shell: its state re-read every 4000 ms, the fit
// problems of the sites, and the daemon buttons. Where the user is lives in
// `Navigation`.
import { Actions } from "./actions.svelte";
import type { Api } from "./api";
import { every, type Clock } from "./clock";
import { siteUrl } from "./format";
import { appVersion, askFolder, confirmDialog, pickFolder, PARK_PICKER_TITLE } from "./native";
import { Newest } from "./newest.svelte";
import { isWebUrl } from "./openable";
import { restartDaemon } from "./restart";
import type { Notify } from "./toast.svelte";
import type { Invoke } from "./transport";
import type {
  DaemonStatus,
  DiagnosticEntry,
  FitProblem,
  PhpBuildStatus,
  SiteFit,
  SiteStatus,
} from "./types";

export const REFRESH_MS = 4000;
export const DAEMON_STOPPED = "daemon stopped";
export const DAEMON_STARTED = "daemon started";

export interface ShellDeps {
  api: Api;
  invoke: Invoke;
  notify: Notify;
  clock: Clock;
  /** Records a pick of the site for the palette's recent list. */
  remember: (name: string) => void;
  /** The tab whose view shows the diagnostics: they are read when it is opened and at each refresh while it is shown. */
  diagnosticsTab?: string;
  /** The shown view's id. */
  tab: () => string;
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
  running = $state(false);
  status = $state.raw<DaemonStatus | null>(null);
  sites = $state.raw<SiteStatus[]>([]);
  php = $state.raw<PhpBuildStatus[]>([]);
  nodeMajors = $state.raw<string[]>([]);
  diagnostics = $state.raw<DiagnosticEntry[]>([]);
  loading = $state(true);
  /** The daemon button's start or stop, and the reading after it, run. */
  daemonBusy = $state(false);
  fit = $state.raw<Record<string, FitProblem[]>>({});
  fitKey = $state("");
  appVersion = $state("");

  /** The PHP versions of the builds, in list order. */
  readonly phpVersions = $derived(this.php.map((build) => build.version));
  /** The daemon runs another version than this application. */
  readonly versionMismatch = $derived(
    this.status !== null && this.appVersion !== "" && this.status.version !== this.appVersion,
  );

  private stop: (() => void) | null = null;
  // A refresh after an action may overlap the timer's, so each step keeps
  // only its newest answer.
  readonly #runningLoads = new Newest();
  readonly #listLoads = new Newest();
  readonly #nodeLoads = new Newest();
  readonly #diagnosticLoads = new Newest();
  readonly #fitLoads = new Newest();
  readonly #versionLoads = new Newest();
  /** The steps whose call, sent by the timer's refresh, still waits. */
  readonly #timerWaits = new Set<Newest>();
  readonly #sitesRead: ((sites: SiteStatus[], loading: boolean) => void)[] = [];

  /** The shell's own buttons; each refreshes what it changed. */
  readonly #actions: Actions;

  constructor(private readonly deps: ShellDeps) {
    this.#actions = new Actions({
      // looked up at each call, so a test can watch the notify it handed in
      notify: (text) => this.deps.notify(text),
      confirm: (message) => confirmDialog(deps.invoke, message),
      refresh: () => this.refresh(),
    });
  }

  /**
   * Why the last check of whether the daemon runs failed, or null after an
   * answer: its state is then unknown, so no start is offered.
   */
  get runningError(): string | null {
    return this.#runningLoads.error;
  }

  /** The shown sites are not current: the last reading of them failed. */
  get sitesError(): string | null {
    return this.#listLoads.error;
  }

  /** The sites have not been read since the daemon was seen running: not known to be none. */
  get sitesPending(): boolean {
    return this.#listLoads.pending;
  }

  /** The diagnostics have not been read yet. */
  get diagnosticsPending(): boolean {
    return this.#diagnosticLoads.pending;
  }

  /** The last reading of the diagnostics failed. */
  get diagnosticsError(): string | null {
    return this.#diagnosticLoads.error;
  }

  /** The version bar's restart is under way. */
  get restarting(): boolean {
    return this.#actions.busy("restart");
  }

  mount(): void {
    // each step of the timer's refresh skips its tick while its own last call
    // waits: a daemon that never answers one kind of call holds one such
    // call, and the other steps go on
    this.stop = every(this.deps.clock, REFRESH_MS, () => void this.refresh({ timer: true }));
    void this.#versionLoads.load(
      () => appVersion(this.deps.invoke),
      (version) => (this.appVersion = version),
    );
  }

  unmount(): void {
    this.stop?.();
    this.stop = null;
  }

  /**
   * Reads the daemon's state again. The timer's refresh (`timer`) skips each
   * step whose previous call still waits and goes on with the next.
   */
  async refresh({ timer = false } = {}): Promise<void> {
    await this.#read(timer);
    this.loading = false;
    this.settle();
  }

  /**
   * The refresh's steps in order; a failing or overtaken step ends it, a
   * failure shown. A step the timer skips, because the call it sent last
   * still waits, ends nothing.
   */
  async #read(timer: boolean): Promise<void> {
    const { api, notify } = this.deps;
    const step = (loads: Newest, run: () => Promise<boolean>) => this.#step(timer, loads, run);
    const answered = await step(this.#runningLoads, () =>
      this.#runningLoads.load(
        () => api.daemonRunning(),
        (running) => {
          this.running = running;
          this.settle();
          if (running) return;
          // what an earlier refresh still reads belongs to the daemon that ran
          this.#listLoads.drop();
          this.#nodeLoads.drop();
          this.#diagnosticLoads.drop();
          this.status = null;
          this.sites = [];
        },
        notify,
      ),
    );
    if (answered === false || !this.running) return;
    const listed = await step(this.#listLoads, () =>
      this.#listLoads.load(
        () => Promise.all([api.status(), api.listSites(), api.phpList()]),
        ([status, sites, php]) => {
          this.status = status;
          this.sites = sites;
          this.php = php;
          this.settle();
        },
        notify,
      ),
    );
    if (listed === false) return;
    const noded = await step(this.#nodeLoads, () =>
      this.#nodeLoads.load(
        () => api.nodeList(),
        (nodes) => {
          this.nodeMajors = nodes.filter((node) => node.installed).map((node) => node.major);
        },
        notify,
      ),
    );
    if (noded === false || !this.#showsDiagnostics(this.deps.tab())) return;
    await step(this.#diagnosticLoads, () => this.#readDiagnostics(notify));
  }

  /**
   * Runs one step of a refresh: whether it was shown, or null when the
   * timer's refresh skipped it because the call the timer sent for it last
   * still waits.
   */
  async #step(timer: boolean, loads: Newest, run: () => Promise<boolean>): Promise<boolean | null> {
    if (!timer) return run();
    if (this.#timerWaits.has(loads)) return null;
    this.#timerWaits.add(loads);
    try {
      return await run();
    } finally {
      this.#timerWaits.delete(loads);
    }
  }

  #showsDiagnostics(tab: string): boolean {
    return this.deps.diagnosticsTab !== undefined && tab === this.deps.diagnosticsTab;
  }

  /** The diagnostics; a failure is shown only through `fail`. */
  #readDiagnostics(fail?: Notify): Promise<boolean> {
    return this.#diagnosticLoads.load(
      () => this.deps.api.doctor(),
      (diagnostics) => {
        this.diagnostics = diagnostics;
      },
      fail,
    );
  }

  /** Calls `fn` with the sites and the loading flag whenever a refresh has read them. */
  onSitesRead(fn: (sites: SiteStatus[], loading: boolean) => void): void {
    this.#sitesRead.push(fn);
  }

  /** Follow-ups of a change of the running flag, the sites or loading. */
  private settle(): void {
    for (const fn of this.#sitesRead) fn(this.sites, this.loading);
    const key = fitKeyOf(this.sites);
    if (this.running && key !== "" && key !== this.fitKey) {
      this.fitKey = key;
      void this.#fitLoads.load(
        () => this.deps.api.siteFit(),
        (fits) => {
          this.fit = fitMapOf(fits);
        },
      );
    }
  }

  /**
   * The toolbar's Start/Stop and the content's "Start daemon"; the shell is
   * read again either way. Until that reading ends both buttons are busy and
   * a press does nothing, so a double click sends one call; the view stays.
   */
  async daemonButton(): Promise<void> {
    const { api } = this.deps;
    if (this.daemonBusy) return;
    const stop = this.running;
    // with the daemon's state unknown, a start could run a second daemon
    if (!stop && this.runningError !== null) return;
    this.daemonBusy = true;
    try {
      await this.#actions.run(() => (stop ? api.stopDaemon() : api.startDaemon()), {
        message: () => (stop ? DAEMON_STOPPED : DAEMON_STARTED),
        after: null,
      });
      await this.refresh();
    } finally {
      this.daemonBusy = false;
    }
  }

  /** The version bar's "Restart daemon". */
  async restartDaemon(): Promise<void> {
    await restartDaemon(this.#actions, this.deps.api, "versionBar");
  }

  /** Parks a folder the user picks; a cancelled picker does nothing. */
  async parkFolder(): Promise<void> {
    const { api, notify, invoke } = this.deps;
    const path = await askFolder(() => pickFolder(invoke, PARK_PICKER_TITLE), notify);
    if (path === null) return;
    await this.#actions.run(() => api.park(path), { after: null });
    await this.refresh();
  }

  /** A view was shown: the diagnostics are read when it is theirs. */
  shown(tab: string): void {
    if (this.#showsDiagnostics(tab) && this.running) void this.#readDiagnostics();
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
}
