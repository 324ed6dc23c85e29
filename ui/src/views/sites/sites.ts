// What the Sites view shows, as plain functions of the site records.
import { siteUrl } from "../../lib/format";
import { shortcut } from "../../lib/key-labels";
import type { FitProblem, SiteStatus } from "../../lib/types";

/** Every white-space separated piece of the filter occurs in host, path, driver or PHP. */
export function siteMatchesFilter(site: SiteStatus, filter: string): boolean {
  const pieces = filter
    .toLowerCase()
    .split(/\s+/)
    .filter((piece) => piece !== "");
  if (pieces.length === 0) return true;
  const haystack = `${site.hostname} ${site.path} ${site.driver} ${site.php}`.toLowerCase();
  return pieces.every((piece) => haystack.includes(piece));
}

/** The sites the table shows: the focused one, or those the filter keeps. */
export function visibleSites(
  sites: SiteStatus[],
  filter: string,
  focused: string | null,
): SiteStatus[] {
  if (focused !== null) return sites.filter((site) => site.name === focused);
  return sites.filter((site) => siteMatchesFilter(site, filter));
}

export const isDocker = (site: SiteStatus): boolean => site.docker === true;
export const isProxy = (site: SiteStatus): boolean => site.driver === "proxy";

/** The second line of the host cell. */
export function hostDetail(site: SiteStatus): string {
  if (!isDocker(site)) return site.path;
  return site.docker_running ? `🐳 ${site.proxy_to ?? "running"}` : "🐳 stopped";
}

/** The driver badge's text and the class that tints it. */
export function driverBadge(site: SiteStatus): { text: string; tint: string } {
  return { text: isDocker(site) ? "🐳 docker" : site.driver, tint: site.driver };
}

/** A row's parts that depend on the site record alone, computed once per record. */
export interface SiteRow {
  url: string;
  detail: string;
  badge: { text: string; tint: string };
  proxy: boolean;
  docker: boolean;
  /** the dev button is offered: neither a container nor a proxy */
  dev: boolean;
}

export function siteRow(site: SiteStatus): SiteRow {
  const proxy = isProxy(site);
  const docker = isDocker(site);
  return {
    url: siteUrl(site),
    detail: hostDetail(site),
    badge: driverBadge(site),
    proxy,
    docker,
    dev: !docker && !proxy,
  };
}

/** Options of the PHP select: the site's own version first when it is unknown. */
export function phpOptions(site: SiteStatus, phpVersions: string[]): string[] {
  return phpVersions.includes(site.php) ? [...phpVersions] : [site.php, ...phpVersions];
}

/** Options of the Node select after its leading "—". */
export function nodeOptions(site: SiteStatus, nodeVersions: string[]): string[] {
  const own = site.node ?? "";
  return own !== "" && !nodeVersions.includes(own) ? [own, ...nodeVersions] : [...nodeVersions];
}

/** The fit mark's tooltip. */
export function fitTooltip(site: SiteStatus, problems: FitProblem[]): string {
  const lines = problems.map((problem) => {
    const users = problem.needed_by.slice(0, 3);
    return `• ${problem.detail}${users.length ? ` (${users.join(", ")})` : ""}`;
  });
  return `Asks more of PHP ${site.php} than it gives:\n${lines.join("\n")}\n\npelto php check ${site.name}`;
}

export function removeQuestion(site: SiteStatus): string {
  return (
    `Remove ${site.hostname} from the list?\n\n` +
    `The project files in ${site.path} are kept — this only hides it from Pelto.`
  );
}

/** The share toast; it says "(copied)" only when the clipboard took the URL. */
export function shareToast(hostname: string, publicUrl: string, copied: boolean): string {
  return `Sharing ${hostname} → ${publicUrl}${copied ? " (copied)" : ""}`;
}

/** Over the table while the tunnel or dev list could not be read. */
export const STATE_UNKNOWN = "Sharing and dev state unknown";
export const NO_MATCH = (filter: string): string => `No site matches “${filter}”. `;
export const FILTER_PLACEHOLDER = `Filter by name, path, driver or PHP…   /  or  ${shortcut("F")}`;
