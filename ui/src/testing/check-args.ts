// The argument check of the page's stand-ins for the native side: a call's
// arguments against the command's keys in the contract, the way the command
// layer reads them. Self-contained, so that the browser tests can install
// it in the page as it stands (`checkArgs.toString()`).
import type { ArgKind } from "../lib/contract";

export type ArgTable = Readonly<Record<string, readonly (readonly [string, ArgKind])[]>>;

/**
 * The invalid-arguments text for `args` of `cmd`, or null when the native
 * side would read them. A command missing from `commands` is not checked.
 * Keys the command does not read are reported too: the native side ignores
 * them, so they are a page mistake that would otherwise go unnoticed.
 */
export function checkArgs(
  commands: ArgTable,
  cmd: string,
  args: Record<string, unknown>,
): string | null {
  const keys = commands[cmd];
  if (!keys) return null;
  const bad = (key: string, why: string) =>
    `invalid args \`${key}\` for command \`${cmd}\`: ${why}`;
  // What was found, in the native reader's words (integer `5`, floating point `1.5`, …).
  const found = (v: unknown): string => {
    if (v === null) return "null";
    if (typeof v === "boolean") return `boolean \`${v}\``;
    if (typeof v === "number") {
      if (!Number.isInteger(v)) return `floating point \`${v}\``;
      return `integer \`${v}\``;
    }
    if (typeof v === "string") return `string ${JSON.stringify(v)}`;
    return Array.isArray(v) ? "sequence" : "map";
  };
  const unsigned = (v: unknown, max: number) =>
    typeof v === "number" && Number.isInteger(v) && v >= 0 && v <= max;
  const fits: Record<ArgKind, (v: unknown) => boolean> = {
    text: (v) => typeof v === "string",
    "text?": (v) => v === null || typeof v === "string",
    bool: (v) => typeof v === "boolean",
    u16: (v) => unsigned(v, 65535),
    u64: (v) => unsigned(v, Number.MAX_SAFE_INTEGER),
    count: (v) => unsigned(v, Number.MAX_SAFE_INTEGER),
    texts: (v) => Array.isArray(v) && v.every((x) => typeof x === "string"),
    pairs: (v) =>
      Array.isArray(v) &&
      v.every(
        (p) =>
          Array.isArray(p) &&
          p.length === 2 &&
          typeof p[0] === "string" &&
          (p[1] === null || typeof p[1] === "string"),
      ),
    settings_patch: (v) => v !== null && typeof v === "object" && !Array.isArray(v),
    db_endpoint: (v) => v !== null && typeof v === "object",
  };
  for (const [key, kind] of keys) {
    const value = args[key];
    if (value === undefined) {
      if (kind === "text?") continue;
      return bad(key, `command ${cmd} missing required key ${key}`);
    }
    if (!fits[kind](value)) return bad(key, `invalid type: ${found(value)}, expected ${kind}`);
  }
  for (const key of Object.keys(args)) {
    if (!keys.some(([known]) => known === key)) return bad(key, `command ${cmd} has no key ${key}`);
  }
  return null;
}
