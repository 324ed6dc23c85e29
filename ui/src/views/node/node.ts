// What the Node view shows of a `node_list` row.
import type { NodeVersion } from "../../lib/types";

/**
 * "v{version}" when installed, else "—". An installed major whose version the
 * daemon left out still reads as installed.
 */
export function nodeInstalledText(row: NodeVersion): string {
  if (!row.installed) return "—";
  return row.version ? `v${row.version}` : "installed";
}
