// What the palette lists: its mode, its rows, the section label, the empty
// text and the key hints, as plain functions of the palette's state.
import { commandKey } from "../../lib/key-labels";
import type { FitProblem, SiteStatus } from "../../lib/types";
import { recentSites, relativeTime, REASON_LABEL, RECENT_LIMIT, type TimeMap } from "./recent";
import { fuzzyScore, rankBy, siteScore } from "./score";

/** A command or a site action. */
export interface Item {
  id: string;
  label: string;
  hint?: string;
  run: () => void;
}

export interface Row {
  key: string;
  title: string;
  sub: string;
  note: string;
  /** tooltip of the ⚠ mark; empty for none */
  warn: string;
  site?: SiteStatus;
  action?: Item;
}

export type Mode = "actions" | "commands" | "sites";

export const SEARCH_LIMIT = 50;

export function modeOf(query: string, actionsSite: SiteStatus | null): Mode {
  if (actionsSite !== null) return "actions";
  return query.trimStart().startsWith(">") ? "commands" : "sites";
}

/** The text that item lists are matched against. */
export function itemQuery(mode: Mode, query: string): string {
  if (mode === "commands") return query.trimStart().slice(1).trim();
  return query.trim();
}

/** Every item in list order for an empty text; else the matching ones, best first. */
export function filterItems(items: readonly Item[], text: string): Item[] {
  if (text === "") return [...items];
  return rankBy(items, (item) => fuzzyScore(text, item.label));
}

export function itemRow(item: Item): Row {
  return {
    key: item.id,
    title: item.label,
    sub: item.hint ?? "",
    note: "",
    warn: "",
    action: item,
  };
}

function siteRow(site: SiteStatus, note: string, fit: Record<string, FitProblem[]>): Row {
  const problems = Object.hasOwn(fit, site.name) ? fit[site.name] : [];
  return {
    key: site.name,
    title: site.hostname,
    sub: site.docker === true ? "🐳 docker" : site.path,
    note,
    warn: problems.map((problem) => problem.detail).join("\n"),
    site,
  };
}

export interface ListInput {
  query: string;
  actionsSite: SiteStatus | null;
  actions: readonly Item[];
  commands: readonly Item[];
  sites: readonly SiteStatus[];
  fit: Record<string, FitProblem[]>;
  git: TimeMap;
  requests: TimeMap;
  picks: () => TimeMap;
  now: number;
}

export function rowsOf(input: ListInput): Row[] {
  const mode = modeOf(input.query, input.actionsSite);
  if (mode !== "sites") {
    const items = mode === "actions" ? input.actions : input.commands;
    return filterItems(items, itemQuery(mode, input.query)).map(itemRow);
  }
  const text = input.query.trim();
  if (text !== "") {
    return rankBy(input.sites, (site) => siteScore(site, text), SEARCH_LIMIT).map((site) =>
      siteRow(site, site.driver, input.fit),
    );
  }
  return recentSites(input.sites, input.git, input.requests, input.picks(), RECENT_LIMIT).map(
    (entry) =>
      siteRow(
        entry.site,
        `${REASON_LABEL[entry.reason]} ${relativeTime(entry.time, input.now)}`,
        input.fit,
      ),
  );
}

export function sectionLabel(
  mode: Mode,
  query: string,
  rowCount: number,
  actionsSite: SiteStatus | null,
): string {
  if (mode === "actions") return `Actions for ${actionsSite?.hostname ?? ""}`;
  if (mode === "commands") return "Commands";
  if (query.trim() !== "") return `${rowCount} ${rowCount === 1 ? "match" : "matches"}`;
  return "Recently worked on";
}

/** Before the failure's text when what the palette lists could not be read. */
export function failureLabel(mode: Mode): string {
  return mode === "actions" ? "The site's actions could not be read" : "Recent activity unknown";
}

export function emptyText(mode: Mode, query: string, actionCount: number): string {
  if (mode === "actions") return actionCount > 0 ? "No action matches." : "Loading…";
  if (mode === "commands") return "No command matches.";
  return query.trim() !== ""
    ? "No site matches."
    : "Nothing worked on yet — type to search every site.";
}

export function placeholderOf(mode: Mode): string {
  return mode === "actions" ? "Do what…" : "Go to site…   (> for commands)";
}

export interface Hint {
  caps: string[];
  word: string;
}

export function hintsOf(mode: Mode): Hint[] {
  const choose: Hint = { caps: ["↑", "↓"], word: "choose" };
  if (mode === "actions") {
    return [choose, { caps: ["↵"], word: "run" }, { caps: ["esc"], word: "back" }];
  }
  if (mode === "commands") {
    return [choose, { caps: ["↵"], word: "run" }, { caps: ["esc"], word: "close" }];
  }
  return [
    choose,
    { caps: ["↵"], word: "focus" },
    { caps: [commandKey(), "↵"], word: "browser" },
    { caps: ["→"], word: "actions" },
    { caps: [">"], word: "commands" },
    { caps: ["esc"], word: "close" },
  ];
}
