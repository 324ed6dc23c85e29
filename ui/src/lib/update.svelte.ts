// The update flow: a silent check when the page starts, a manual check from
// the palette, and the install from the update bar: download with progress,
// then restart the daemon, then relaunch the application.
import { checkForUpdate, downloadAndInstall, relaunch } from "./native";
import { errorText, type Notify } from "./toast.svelte";
import type { Invoke } from "./transport";

export const LATEST_VERSION = "You're on the latest version.";
export const CHECK_FAILED = "Update check failed: ";
export const WARN_CHECK = "update check failed";
export const WARN_DAEMON_RESTART = "daemon restart after update failed";

/** The updater's answer to a check; the page reads `rid` and `version`. */
export interface UpdateRecord {
  rid: number;
  version: string;
}

/** Empty: idle or offered. */
export type UpdateState = "" | "downloading" | "ready" | "error";

export interface UpdateDeps {
  invoke: Invoke;
  /** The daemon restart (lib/restart.ts): never rejects, a failure's text goes to `fail`. */
  restartDaemon: (fail: (text: string) => void) => Promise<unknown>;
  notify: Notify;
  warn: (message: string, error: unknown) => void;
}

/** Received bytes as a whole percent of the total, halves up; 0 without a total. */
export function percentOf(received: number, total: number): number {
  return total > 0 ? Math.round((received * 100) / total) : 0;
}

function member(data: unknown, key: string): number {
  if (data === null || typeof data !== "object") return 0;
  const value = (data as Record<string, unknown>)[key];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function isRecord(value: unknown): value is UpdateRecord {
  return (
    value !== null &&
    typeof value === "object" &&
    typeof (value as UpdateRecord).version === "string"
  );
}

export class UpdateFlow {
  update = $state.raw<UpdateRecord | null>(null);
  state = $state<UpdateState>("");
  percent = $state(0);
  failure = $state("");
  dismissed = $state(false);

  /** The bar shows while an update is held and not put off. */
  readonly shown = $derived(this.update !== null && !this.dismissed);
  /** An install runs (downloading, or installed and relaunching). */
  readonly installing = $derived(this.state === "downloading" || this.state === "ready");

  constructor(private readonly deps: UpdateDeps) {}

  async check(manual: boolean): Promise<void> {
    const { invoke, notify, warn } = this.deps;
    let found: unknown;
    try {
      found = await checkForUpdate(invoke);
    } catch (reason) {
      if (manual) notify(CHECK_FAILED + errorText(reason));
      else warn(WARN_CHECK, reason);
      return;
    }
    if (isRecord(found)) {
      this.update = found;
      this.dismissed = false;
    } else if (manual) {
      notify(LATEST_VERSION);
    }
  }

  async install(): Promise<void> {
    const record = this.update;
    // A second click while an install runs starts no second download.
    if (record === null || this.installing) return;
    this.state = "downloading";
    this.percent = 0;
    let total = 0;
    let received = 0;
    try {
      await downloadAndInstall(this.deps.invoke, record.rid, (message) => {
        const { event, data } = (message ?? {}) as { event?: unknown; data?: unknown };
        if (event === "Started") {
          total = member(data, "contentLength");
        } else if (event === "Progress") {
          received += member(data, "chunkLength");
          this.percent = percentOf(received, total);
        } else if (event === "Finished") {
          this.percent = 100;
        }
      });
      this.state = "ready";
      await this.deps.restartDaemon((text) => this.deps.warn(WARN_DAEMON_RESTART, text));
      await relaunch(this.deps.invoke);
    } catch (reason) {
      this.state = "error";
      this.failure = errorText(reason);
    }
  }

  /** "Later": hides the bar until a check offers an update again. */
  later(): void {
    this.dismissed = true;
  }

  /** "Dismiss" after a failure: back to the offer. */
  dismiss(): void {
    this.state = "";
  }
}

/** The manual check, as the palette's "Check for updates" runs it. */
export function checkForUpdates(app: { update: UpdateFlow }): Promise<void> {
  return app.update.check(true);
}
