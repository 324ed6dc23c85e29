// What the PHP view derives from the offered versions and the installed builds.

/** The members of a `php_versions` row this view reads. */
export interface RuntimeRow {
  major: string;
  installed: boolean;
  version?: string | null;
}

/** The members of a `PhpBuildStatus` this view reads. */
export interface PhpBuild {
  version: string;
  fpm_binary: string;
  user_registered: boolean;
  variant?: string | null;
  extension_summary: string;
  missing_required: string[];
}

/** The row button of the PHP and Node tables: one call installs and updates alike. */
export function installButton(row: RuntimeRow, busy: boolean): { label: string; primary: boolean } {
  if (busy) return { label: "Working…", primary: !row.installed };
  return row.installed ? { label: "Update", primary: false } : { label: "Install", primary: true };
}

export function phpInstalledText(row: RuntimeRow): string {
  return row.installed ? "yes" : "—";
}

export function buildName(build: { version: string }): string {
  return `php@${build.version}`;
}

/** The builds the user registered, in order. */
export function customBuilds<T extends PhpBuild>(php: readonly T[]): T[] {
  return php.filter((b) => b.user_registered);
}

/** " ({variant})" after the build's name, or nothing. */
export function variantText(build: PhpBuild): string {
  return build.variant ? ` (${build.variant})` : "";
}

/** "missing: a, b", or null when nothing required is missing. */
export function missingText(build: PhpBuild): string | null {
  const missing = build.missing_required ?? [];
  return missing.length === 0 ? null : `missing: ${missing.join(", ")}`;
}
