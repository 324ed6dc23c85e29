// Key hints name the key that works where the page runs: ⌘ on macOS, Ctrl
// elsewhere. The keys themselves accept both (see keys.ts).

/** The part of `navigator` that tells the platform. */
export interface PlatformInfo {
  platform?: string;
  userAgent?: string;
}

export function isMac(info: PlatformInfo = globalThis.navigator ?? {}): boolean {
  return /Mac|iPhone|iPad/.test(info.platform || info.userAgent || "");
}

/** The command key's cap alone, for hints that show keys as separate caps. */
export function commandKey(info?: PlatformInfo): string {
  return isMac(info) ? "⌘" : "Ctrl";
}

/** A shortcut of the command key and `key`: "⌘K" on macOS, "Ctrl+K" elsewhere. */
export function shortcut(key: string, info?: PlatformInfo): string {
  return isMac(info) ? `⌘${key}` : `Ctrl+${key}`;
}
