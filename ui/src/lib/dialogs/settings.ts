// The Settings dialog's rules: how a folder is shown, the default PHP
// options, the patch a save sends and the parks and unparks it needs.
import type { SettingsPatch, SettingsView } from "../types";

/** The members of the daemon's settings that the dialog reads and edits; the port is null while its field is empty. */
export type SettingsForm = Pick<
  SettingsView,
  "tld" | "default_php" | "auto_start" | "mail_enabled" | "parked" | "php_versions"
> & { mail_port: number | null };

/** A folder under /Users/<name> as "~" and the rest; any other folder unchanged. */
export function shortPath(folder: string): string {
  const prefix = "/Users/";
  if (!folder.startsWith(prefix)) return folder;
  const slash = folder.indexOf("/", prefix.length);
  if (slash < 0) return folder.length > prefix.length ? "~" : folder;
  return "~" + folder.slice(slash);
}

/** The default PHP select's options: the current value first when the list lacks it. */
export function defaultPhpOptions(current: string, versions: readonly string[]): string[] {
  return versions.includes(current) ? [...versions] : [current, ...versions];
}

/** All five members, changed or not; an emptied port goes as null. */
export function patchOf(form: SettingsForm): SettingsPatch {
  const port = form.mail_port;
  return {
    tld: form.tld,
    default_php: form.default_php,
    auto_start: form.auto_start,
    mail_enabled: form.mail_enabled,
    mail_port: typeof port === "number" && Number.isFinite(port) ? port : null,
  };
}

/** Folders to park (new in the working list) and to unpark (gone from it), each in its list's order. */
export function parkPlan(
  working: readonly string[],
  loaded: readonly string[],
): { park: string[]; unpark: string[] } {
  return {
    park: working.filter((folder) => !loaded.includes(folder)),
    unpark: loaded.filter((folder) => !working.includes(folder)),
  };
}

/** The working list with a picked folder appended, unless it is there already. */
export function withFolder(working: readonly string[], folder: string): string[] {
  return working.includes(folder) ? [...working] : [...working, folder];
}
