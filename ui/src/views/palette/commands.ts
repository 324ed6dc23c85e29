// The palette's ">" commands and the actions of one site, built from the
// shell's operations. Tables of what is offered, under which condition and
// with which texts; the effects are the handlers handed in.
import { siteUrl } from "../../lib/format";
import { shortcut } from "../../lib/key-labels";
import type { FitProblem, SiteStatus, TunnelStatus } from "../../lib/types";
import { VIEWS, type ViewId } from "../views";
import type { Item } from "./items";

export interface CommandHandlers {
  goTo: (view: ViewId) => void;
  newSite: () => void;
  parkFolder: () => void;
  settings: () => void;
  restartDaemon: () => void;
  checkForUpdate: () => void;
}

/** The seventeen commands: a "Go to" per view in sidebar order, then five more. */
export function paletteCommands(h: CommandHandlers): Item[] {
  return [
    ...VIEWS.map((view) => ({
      id: `tab-${view.id}`,
      label: `Go to ${view.label}`,
      run: () => h.goTo(view.id),
    })),
    { id: "new-site", label: "New site…", run: h.newSite },
    { id: "park", label: "Park folder…", run: h.parkFolder },
    { id: "settings", label: "Settings", hint: shortcut(","), run: h.settings },
    { id: "restart", label: "Restart daemon", run: h.restartDaemon },
    { id: "update", label: "Check for updates", run: h.checkForUpdate },
  ];
}

/** What an action does; the component turns each into calls through the shell. */
export type SiteEffect =
  | { kind: "focus" }
  | { kind: "open" }
  | { kind: "go"; view: "requests" | "database" | "logs" }
  | { kind: "dev"; start: boolean }
  | { kind: "tunnel-stop" }
  | { kind: "share" }
  | { kind: "secure"; enable: boolean }
  | { kind: "isolate"; version: string }
  | { kind: "check"; message: string }
  | { kind: "copy"; url: string }
  | { kind: "reveal"; path: string };

export interface SiteAction {
  id: string;
  label: string;
  hint?: string;
  effect: SiteEffect;
}

export interface SiteContext {
  /** site names whose dev processes run */
  dev: readonly string[];
  tunnels: readonly TunnelStatus[];
  /** the shell's PHP versions, in order */
  phpVersions: readonly string[];
  /** the site's fit problems when the list is built */
  problems: readonly FitProblem[];
}

/** Neither a container nor a proxy. */
export const isPlain = (site: SiteStatus): boolean =>
  site.docker !== true && site.driver !== "proxy";

export function checkMessage(site: SiteStatus, problems: readonly FitProblem[]): string {
  if (problems.length === 0) return `${site.hostname}: its PHP has what composer.json asks for`;
  return problems.map((problem) => problem.detail).join(" · ");
}

/** The actions of one site, in order, each with its condition applied. */
export function siteActions(site: SiteStatus, ctx: SiteContext): SiteAction[] {
  const url = siteUrl(site);
  const plain = isPlain(site);
  const docker = site.docker === true;
  const tunnel = ctx.tunnels.find((t) => t.site === site.hostname);
  const running = ctx.dev.includes(site.name);
  const n = ctx.problems.length;
  const actions: (SiteAction | false)[] = [
    { id: "focus", label: "Focus in Sites", effect: { kind: "focus" } },
    { id: "open", label: "Open in browser", hint: url, effect: { kind: "open" } },
    { id: "requests", label: "Show its requests", effect: { kind: "go", view: "requests" } },
    { id: "database", label: "Open its database", effect: { kind: "go", view: "database" } },
    { id: "logs", label: "Show its logs", effect: { kind: "go", view: "logs" } },
    plain && {
      id: "dev",
      label: running ? "Stop dev (Vite + queue)" : "Start dev (Vite + queue)",
      effect: { kind: "dev", start: !running },
    },
    tunnel
      ? {
          id: "share",
          label: "Stop sharing publicly",
          hint: tunnel.public_url,
          effect: { kind: "tunnel-stop" },
        }
      : {
          id: "share",
          label: "Share publicly",
          hint: "a public URL, copied to the clipboard",
          effect: { kind: "share" },
        },
    !docker && {
      id: "https",
      label: site.secure ? "Turn HTTPS off" : "Turn HTTPS on",
      effect: { kind: "secure", enable: !site.secure },
    },
    ...(plain ? ctx.phpVersions : [])
      .filter((version) => version !== site.php)
      .map((version) => ({
        id: `php-${version}`,
        label: `Use PHP ${version}`,
        hint: `now ${site.php}`,
        effect: { kind: "isolate", version } as const,
      })),
    plain && {
      id: "check",
      label: "Check what it asks of PHP",
      hint: n > 0 ? `${n} problem(s)` : "composer.json against its PHP build",
      effect: { kind: "check", message: checkMessage(site, ctx.problems) },
    },
    { id: "copy", label: "Copy URL", hint: url, effect: { kind: "copy", url } },
    !docker && {
      id: "reveal",
      label: "Reveal folder",
      hint: site.path,
      effect: { kind: "reveal", path: site.path },
    },
  ];
  return actions.filter((action): action is SiteAction => action !== false);
}
