// Reactive holders of the shell's and the Sites table's state for the
// components. Lists that arrive from the native side are only ever replaced
// whole, so they are kept raw: no per-record proxies when 500 sites arrive.
import type { ShellState } from "./shell";
import type { SitesTableState } from "./sites-table";
import type {
  DaemonStatus,
  DiagnosticEntry,
  FitProblem,
  PhpBuildStatus,
  SiteStatus,
} from "./types";
import type { ViewId } from "./views";

export class ShellStore implements ShellState {
  tab = $state<ViewId>("sites");
  running = $state(false);
  status = $state.raw<DaemonStatus | null>(null);
  sites = $state.raw<SiteStatus[]>([]);
  php = $state.raw<PhpBuildStatus[]>([]);
  nodeMajors = $state.raw<string[]>([]);
  diagnostics = $state.raw<DiagnosticEntry[]>([]);
  toast = $state<string | null>(null);
  loading = $state(true);
  paletteOpen = $state(false);
  settingsOpen = $state(false);
  newSiteOpen = $state(false);
  aboutOpen = $state(false);
  filter = $state("");
  focused = $state<string | null>(null);
  navSite = $state.raw<SiteStatus | null>(null);
  fit = $state.raw<Record<string, FitProblem[]>>({});
  fitKey = $state("");
  appVersion = $state("");
  restarting = $state(false);
}

export class SitesTableStore implements SitesTableState {
  tunnels = $state.raw<Record<string, string>>({});
  dev = $state.raw<string[]>([]);
  devBusy = $state<Record<string, boolean>>({});
  shareBusy = $state<Record<string, boolean>>({});
  containerBusy = $state<Record<string, boolean>>({});
}
