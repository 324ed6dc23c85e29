// What the PHP view derives from the offered versions and the installed builds.

import type { PhpBuildStatus, PhpVersion } from "../../lib/types";

export function phpInstalledText(row: PhpVersion): string {
  return row.installed ? "yes" : "—";
}

export function buildName(build: { version: string }): string {
  return `php@${build.version}`;
}

/** The builds the user registered, in order. */
export function customBuilds<T extends PhpBuildStatus>(php: readonly T[]): T[] {
  return php.filter((b) => b.user_registered);
}

/** " ({variant})" after the build's name, or nothing. */
export function variantText(build: PhpBuildStatus): string {
  return build.variant ? ` (${build.variant})` : "";
}

/** "missing: a, b", or null when nothing required is missing. */
export function missingText(build: PhpBuildStatus): string | null {
  const missing = build.missing_required ?? [];
  return missing.length === 0 ? null : `missing: ${missing.join(", ")}`;
}
