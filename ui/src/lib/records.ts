// The page's types that no native record table describes: the argument
// shapes it sends and the PHP builds, whose JSON the command layer writes by
// hand. Every other record comes from the generated contract (contract.ts).

/** One PHP build, as `php_list` reports it. */
export interface PhpBuildStatus {
  version: string;
  fpm_binary: string;
  user_registered: boolean;
  variant: string | null;
  extension_summary: string;
  missing_required: string[];
}

/** The `patch` argument of `update_settings`; a null or missing member is left as it is. */
export interface SettingsPatch {
  tld?: string | null;
  default_php?: string | null;
  auto_start?: boolean | null;
  http_port?: number | null;
  https_port?: number | null;
  dns_port?: number | null;
  mail_enabled?: boolean | null;
  mail_port?: number | null;
}

/** One end of `db_convert`: `kind` is required, the others default to "" and 0. */
export interface DbConnSpec {
  kind: string;
  host?: string;
  /** null while the page's number field is empty: the command refuses it with its own text */
  port?: number | null;
  user?: string;
  password?: string;
  database?: string;
  /** a file, for file-based engines */
  path?: string;
}

/** A cell's text, or null for SQL NULL. */
export type Cell = string | null;

/** The (column, value) pairs that name a row by its primary key. */
export type PairList = [string, Cell][];

/** A replay's answer: the status and the milliseconds it took. */
export type ReplayResult = [number, number];

/** A header's name and value, as a request's `headers` list them. */
export type HeaderPair = [string, string];

/**
 * A runtime's major version: offered, and installed or not, with the
 * installed version when the daemon knows it. `php_versions` and
 * `node_list` answer with the same row.
 */
export interface RuntimeVersion {
  major: string;
  installed: boolean;
  version?: string;
}

/** A row of `php_versions`. */
export type PhpVersion = RuntimeVersion;
