// The page's table of native calls: one method per command, its positional
// parameters mapped one to one, in order, onto the argument keys. Results
// are passed through untouched. A key written with a trailing "?" is sent as
// null when its parameter is left out; any other undefined value is dropped
// from the JSON, which the native side reads as no value.
import type { Invoke } from "./transport";
import type {
  CapturedEmail,
  ColumnInfo,
  ConnectionInfo,
  DaemonStatus,
  DiagnosticEntry,
  EmailSummary,
  ExplainBundle,
  ForeignKey,
  IndexInfo,
  LogEntry,
  LogSource,
  NodeVersion,
  PhpBuildStatus,
  QueryResult,
  ReplayResult,
  RequestChain,
  RequestDetail,
  RequestEntry,
  ServiceStatus,
  SettingsView,
  SiteFit,
  SiteStatus,
  SqlCaptureState,
  TunnelRequestEntry,
  TunnelStatus,
  XdebugStatus,
} from "./types";

export const API_TABLE = [
  ["daemonRunning", "daemon_running", []],
  ["startDaemon", "start_daemon", []],
  ["stopDaemon", "stop_daemon", []],
  ["restartDaemon", "restart_daemon", []],
  ["status", "get_status", []],
  ["listSites", "list_sites", []],
  ["siteActivity", "site_activity", ["paths"]],
  ["siteFit", "site_fit", []],
  ["secure", "secure_site", ["name", "enable"]],
  ["isolate", "isolate_site", ["name", "version"]],
  ["setNode", "site_node", ["name", "version"]],
  ["park", "park_dir", ["path"]],
  ["unpark", "unpark_dir", ["path"]],
  ["link", "link_dir", ["path", "name"]],
  ["unlink", "unlink_site", ["name"]],
  ["createSite", "create_site", ["name", "parent", "kind", "php", "initGit"]],
  ["proxy", "proxy_site", ["name", "url"]],
  ["doctor", "doctor", []],
  ["phpList", "php_list", []],
  ["mailList", "mail_list", []],
  ["mailGet", "mail_get", ["id"]],
  ["mailClear", "mail_clear", []],
  ["getSettings", "get_settings", []],
  ["updateSettings", "update_settings", ["patch"]],
  ["serviceList", "service_list", []],
  ["serviceInstall", "service_install", ["key"]],
  ["serviceStart", "service_start", ["key"]],
  ["serviceStop", "service_stop", ["key"]],
  ["serviceRestart", "service_restart", ["key"]],
  ["serviceSetPort", "service_set_port", ["key", "port"]],
  ["envSnippet", "env_snippet", ["site"]],
  ["logSources", "log_sources", []],
  ["logEntries", "log_entries", ["path", "limit"]],
  ["nodeList", "node_list", []],
  ["nodeInstall", "node_install", ["version"]],
  ["phpVersions", "php_versions", []],
  ["phpInstall", "php_install", ["version", "variant?"]],
  ["tunnelStart", "tunnel_start", ["site", "subdomain", "basicAuth"]],
  ["tunnelStop", "tunnel_stop", ["site"]],
  ["forgetSite", "forget_site", ["name"]],
  ["dockerControl", "docker_control", ["id", "action"]],
  ["devStart", "dev_start", ["site"]],
  ["devStop", "dev_stop", ["site"]],
  ["devList", "dev_list", []],
  ["mysqlMigrate", "mysql_migrate", ["host", "port", "user", "password"]],
  ["dbConvert", "db_convert", ["source", "target"]],
  ["debugStatus", "debug_status", []],
  ["debugSet", "debug_set", ["enable"]],
  ["tunnelList", "tunnel_list", []],
  ["tunnelRequests", "tunnel_requests", ["site"]],
  ["requestLog", "request_log", ["site", "limit"]],
  ["requestDetail", "request_detail", ["id"]],
  ["requestChain", "request_chain", ["id"]],
  ["explainRequest", "explain_request", ["id"]],
  ["sqlCaptureSet", "sql_capture_set", ["on"]],
  ["sqlCaptureStatus", "sql_capture_status", []],
  ["replayRequest", "replay_request", ["id"]],
  ["requestToTest", "request_to_test", ["id", "format"]],
  ["hookList", "hook_list", ["limit"]],
  ["hookDetail", "hook_detail", ["id"]],
  ["hookReplayTo", "hook_replay_to", ["id", "to"]],
  ["hookToTest", "hook_to_test", ["id", "format"]],
  ["hookClear", "hook_clear", []],
  ["dbConnections", "db_connections", []],
  ["dbTables", "db_tables", ["key"]],
  ["dbQuery", "db_query", ["key", "sql"]],
  ["dbColumns", "db_columns", ["key", "table"]],
  ["dbIndexes", "db_indexes", ["key", "table"]],
  ["dbForeignKeys", "db_foreign_keys", ["key"]],
  ["dbTableDdl", "db_table_ddl", ["key", "table"]],
  ["dbUpdateCell", "db_update_cell", ["key", "table", "column", "value", "pk"]],
  ["dbDeleteRow", "db_delete_row", ["key", "table", "pk"]],
  ["openUrl", "open_url", ["url"]],
  ["openPath", "open_path", ["path"]],
] as const;

type Row = (typeof API_TABLE)[number];
export type ApiMethod = Row[0];

/** What each method resolves with, as the page reads it. */
interface Results {
  daemonRunning: boolean;
  startDaemon: string;
  stopDaemon: string;
  restartDaemon: string;
  status: DaemonStatus;
  listSites: SiteStatus[];
  siteActivity: Record<string, number>;
  siteFit: SiteFit[];
  secure: string;
  isolate: string;
  setNode: string;
  park: string;
  unpark: string;
  link: string;
  unlink: string;
  createSite: string;
  proxy: string;
  doctor: DiagnosticEntry[];
  phpList: PhpBuildStatus[];
  mailList: EmailSummary[];
  mailGet: CapturedEmail | null;
  mailClear: string;
  getSettings: SettingsView;
  updateSettings: string;
  serviceList: ServiceStatus[];
  serviceInstall: string;
  serviceStart: string;
  serviceStop: string;
  serviceRestart: string;
  serviceSetPort: string;
  envSnippet: string;
  logSources: LogSource[];
  logEntries: LogEntry[];
  nodeList: NodeVersion[];
  nodeInstall: string;
  phpVersions: NodeVersion[];
  phpInstall: string;
  tunnelStart: TunnelStatus[];
  tunnelStop: string;
  forgetSite: string;
  dockerControl: string;
  devStart: string;
  devStop: string;
  devList: string[];
  mysqlMigrate: string;
  dbConvert: string;
  debugStatus: XdebugStatus;
  debugSet: XdebugStatus;
  tunnelList: TunnelStatus[];
  tunnelRequests: TunnelRequestEntry[];
  requestLog: RequestEntry[];
  requestDetail: RequestDetail | null;
  requestChain: RequestChain | null;
  explainRequest: ExplainBundle | null;
  sqlCaptureSet: SqlCaptureState;
  sqlCaptureStatus: SqlCaptureState;
  replayRequest: ReplayResult;
  requestToTest: string;
  hookList: RequestEntry[];
  hookDetail: RequestDetail | null;
  hookReplayTo: ReplayResult;
  hookToTest: string;
  hookClear: null;
  dbConnections: ConnectionInfo[];
  dbTables: string[];
  dbQuery: QueryResult;
  dbColumns: ColumnInfo[];
  dbIndexes: IndexInfo[];
  dbForeignKeys: ForeignKey[];
  dbTableDdl: string;
  dbUpdateCell: number;
  dbDeleteRow: number;
  openUrl: null;
  openPath: null;
}

type ResultOf<M extends ApiMethod> = Results[M];
type Params<K extends readonly string[]> = { [I in keyof K]: unknown };

export type Api = {
  [R in Row as R[0]]: (...args: Params<R[2]>) => Promise<ResultOf<R[0]>>;
};

/** Builds the method table over `invoke`. */
export function makeApi(invoke: Invoke): Api {
  const api: Record<string, (...args: unknown[]) => Promise<unknown>> = {};
  for (const [method, command, keys] of API_TABLE) {
    api[method] = (...values) => {
      const args: Record<string, unknown> = {};
      keys.forEach((key: string, i) => {
        if (key.endsWith("?")) args[key.slice(0, -1)] = values[i] ?? null;
        else args[key] = values[i];
      });
      return invoke(command, args);
    };
  }
  return api as unknown as Api;
}
