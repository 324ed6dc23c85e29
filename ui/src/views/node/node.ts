// What the Node view shows of a `node_list` row.
import type { RuntimeRow } from "../php/php";

/**
 * "v{version}" when installed, else "—". An installed major whose version the
 * daemon left out still reads as installed.
 */
export function nodeInstalledText(row: RuntimeRow): string {
  if (!row.installed) return "—";
  return row.version ? `v${row.version}` : "installed";
}
