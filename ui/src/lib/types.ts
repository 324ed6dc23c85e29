// Records as the native side hands them to the page (snake_case members),
// named as the native record tables name them. A member that the page form
// leaves out when it has no value is optional (`?`); one that it writes as
// null then is `| null`. Large integers (epoch milliseconds) are numbers.

export type SiteDriver = "laravel" | "wordpress" | "php" | "static" | "proxy";
export type SiteKind = "parked" | "linked";

export interface SiteStatus {
  name: string;
  hostname: string;
  path: string;
  document_root?: string;
  driver: SiteDriver | string;
  php: string;
  node?: string | null;
  secure: boolean;
  kind?: SiteKind;
  proxy_to?: string | null;
  front_controller?: string;
  docker?: boolean;
  docker_id?: string | null;
  docker_running?: boolean;
}

export interface FitProblem {
  kind?: string;
  detail: string;
  needed_by: string[];
  dev_only: boolean;
}

export interface SiteFit {
  site: string;
  php?: string;
  php_version?: string | null;
  problems: FitProblem[];
}

export interface ServiceState {
  name: string;
  running: boolean;
  port?: number | null;
  detail?: string;
}

export interface DaemonStatus {
  version: string;
  tld: string;
  http_port: number;
  https_port: number;
  dns_port?: number;
  site_count: number;
  services: ServiceState[];
}

export interface ServiceStatus {
  key: string;
  name: string;
  category: string;
  installed: boolean;
  running: boolean;
  port: number;
  version: string;
  host: string;
  username: string | null;
  socket: string | null;
  uri: string;
  on_demand: boolean;
  idle_secs?: number;
}

export interface SettingsView {
  tld: string;
  default_php: string;
  auto_start: boolean;
  http_port: number;
  https_port: number;
  dns_port: number;
  mail_enabled: boolean;
  mail_port: number;
  parked: string[];
  php_versions: string[];
}

/** The `patch` argument of `update_settings`; a null member is left as it is. */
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

export type CheckStatus = "pass" | "warn" | "fail";

export interface DiagnosticEntry {
  check: string;
  status: CheckStatus | string;
  detail: string;
}

export interface EmailSummary {
  id: number;
  from: string;
  to: string[];
  subject: string;
  received_at: string;
  received_ms: number;
  size: number;
}

export interface CapturedEmail extends EmailSummary {
  raw: string;
  text: string | null;
  html: string | null;
}

export interface NodeVersion {
  major: string;
  installed: boolean;
  version?: string | null;
}

export interface PhpBuildStatus {
  version: string;
  fpm_binary: string;
  user_registered: boolean;
  variant: string | null;
  extension_summary: string;
  missing_required: string[];
}

export interface LogSource {
  name: string;
  path: string;
  kind: string;
}

export interface LogEntry {
  level: string;
  datetime: string;
  message: string;
  context?: string;
}

export interface TunnelStatus {
  site: string;
  public_url: string;
  public_host?: string;
  started_at_ms: number;
  request_count: number;
}

export interface TunnelRequestEntry {
  site: string;
  at_unix_ms: number;
  method: string;
  path: string;
  status: number;
  duration_ms: number;
}

export interface XdebugBuild {
  version: string;
  availability: string;
  ready: boolean;
}

export interface XdebugStatus {
  enabled: boolean;
  port: number;
  builds: XdebugBuild[];
}

export interface RequestEntry {
  id: number;
  time: string;
  epoch_ms: number;
  site: string;
  method: string;
  path: string;
  status: number;
  duration_ms: number;
  https: boolean;
}

/** A header's name and value. */
export type HeaderPair = [string, string];

export interface RequestDetail {
  id: number;
  method: string;
  host: string;
  path: string;
  https: boolean;
  status: number;
  headers: HeaderPair[];
  body: string;
  body_truncated: boolean;
}

export interface QueryEvent {
  epoch_ms: number;
  engine: string;
  sql: string;
}

export interface ChainMetrics {
  duration_ms: number;
  email_count: number;
  query_count: number;
}

export interface RequestChain {
  request: RequestEntry;
  window_start_ms: number;
  window_end_ms: number;
  emails: EmailSummary[];
  queries: QueryEvent[];
  metrics: ChainMetrics;
}

export interface SqlCaptureState {
  enabled: boolean;
  note: string;
}

export interface ExplainBundle {
  summary: string;
  is_error: boolean;
  request: RequestDetail;
  chain: RequestChain;
  logs: LogEntry[];
}

/** A replay's answer: the status and the milliseconds it took. */
export type ReplayResult = [number, number];

/** One end of `db_convert`. */
export interface DbConnSpec {
  kind: string;
  host?: string;
  port?: number;
  user?: string;
  password?: string;
  database?: string;
  /** a file, for file-based engines */
  path?: string;
}

export interface ConnectionInfo {
  key: string;
  label: string;
  engine: string;
  database: string;
  environment: string;
  is_prod: boolean;
}

/** A cell's text, or null for SQL NULL. */
export type Cell = string | null;

export interface QueryResult {
  columns: string[];
  rows: Cell[][];
  rows_affected: number | null;
  elapsed_ms: number;
  is_select: boolean;
  truncated: boolean;
}

export interface ColumnInfo {
  name: string;
  data_type: string;
  nullable: boolean;
  key: string;
}

export interface IndexInfo {
  name: string;
  unique: boolean;
  columns: string[];
}

export interface ForeignKey {
  table: string;
  column: string;
  ref_table: string;
  ref_column: string;
}

/** The (column, value) pairs that name a row by its primary key. */
export type PairList = [string, Cell][];
