// What the Services view derives from the daemon's service list: the groups,
// the row's look and actions, the detail lines and the port check.

import type { ServiceState, ServiceStatus } from "../../lib/types";

type ServiceRow = ServiceStatus;

export const SERVICES_POLL_MS = 3000;
export const VALUE_COPIED = "copied to clipboard";
export const ENV_COPIED = ".env snippet copied";

export interface ServiceGroup<T extends ServiceStatus = ServiceStatus> {
  category: string;
  rows: T[];
}

/**
 * Groups in the order their category first occurs; a category seen again
 * later adds its rows to the first group of that name.
 */
export function groupByCategory<T extends ServiceStatus>(list: readonly T[]): ServiceGroup<T>[] {
  const groups = new Map<string, T[]>();
  for (const row of list) {
    const rows = groups.get(row.category);
    if (rows) rows.push(row);
    else groups.set(row.category, [row]);
  }
  return [...groups].map(([category, rows]) => ({ category, rows }));
}

/** ":{port}" after a chip's name, or nothing when there is no port or it is 0. */
export function chipPort(chip: ServiceState): string {
  return chip.port ? `:${chip.port}` : "";
}

export type Dot = "running" | "installed" | "off";

/** Green while running, amber while installed but stopped, grey otherwise. */
export function dotOf(row: ServiceRow): Dot {
  if (row.running) return "running";
  return row.installed ? "installed" : "off";
}

/** The row's second line: the version, and for installed services the port. */
export function subline(row: ServiceRow): string {
  return row.installed ? `${row.version} · Port ${row.port}` : row.version;
}

/** The chevron after an installed service's name; nothing for the others. */
export function chevron(row: ServiceRow, open: boolean): string {
  if (!row.installed) return "";
  return open ? "▾" : "▸";
}

export type ServiceVerb = "install" | "start" | "stop" | "restart";

export interface RowButton {
  verb: ServiceVerb;
  label: string;
  busyLabel: string;
  primary: boolean;
}

/** The action area's buttons, in order. */
export function rowButtons(row: ServiceRow): RowButton[] {
  if (!row.installed)
    return [{ verb: "install", label: "Install", busyLabel: "Installing…", primary: true }];
  if (row.running)
    return [
      { verb: "restart", label: "Restart", busyLabel: "Restart", primary: false },
      { verb: "stop", label: "Stop", busyLabel: "Stop", primary: false },
    ];
  return [{ verb: "start", label: "Start", busyLabel: "Start", primary: true }];
}

export interface DetailLine {
  label: string;
  value: string;
}

/** The copyable lines of an open row; the port line follows them. */
export function detailLines(row: ServiceRow): DetailLine[] {
  const lines: DetailLine[] = [
    { label: "Connection URI", value: row.uri },
    { label: "Host", value: row.host },
  ];
  if (row.username) lines.push({ label: "Username", value: row.username });
  if (row.socket) lines.push({ label: "Socket", value: row.socket });
  return lines;
}

export const INVALID_PORT = "invalid port";

/**
 * The port to send, or null when the field must not be sent ("invalid
 * port"): empty, 0, below 1 or above 65535. Only the range is checked here; a
 * value the command refuses (a fraction) is sent and its refusal shown.
 */
export function portToSend(typed: number | null | undefined): number | null {
  if (typed === null || typed === undefined || typeof typed !== "number" || Number.isNaN(typed))
    return null;
  if (typed < 1 || typed > 65535) return null;
  return typed;
}
