// The page's table of native calls: one method per command, its positional
// parameters mapped one to one, in order, onto the command's argument keys
// (from the generated contract). Results are passed through untouched. A key
// listed in NULL_WHEN_OMITTED is sent as null when its parameter is left
// out; any other undefined value is dropped from the JSON, which the native
// side reads as no value.
import {
  COMMAND_ARGS,
  type CommandName,
  type CommandParams,
  type CommandResults,
} from "./contract";
import type { Invoke } from "./transport";

/** Method name → command name, in the order of the page's table. */
export const METHODS = [
  ["daemonRunning", "daemon_running"],
  ["startDaemon", "start_daemon"],
  ["stopDaemon", "stop_daemon"],
  ["restartDaemon", "restart_daemon"],
  ["status", "get_status"],
  ["listSites", "list_sites"],
  ["siteActivity", "site_activity"],
  ["siteFit", "site_fit"],
  ["secure", "secure_site"],
  ["isolate", "isolate_site"],
  ["setNode", "site_node"],
  ["park", "park_dir"],
  ["unpark", "unpark_dir"],
  ["link", "link_dir"],
  ["unlink", "unlink_site"],
  ["createSite", "create_site"],
  ["proxy", "proxy_site"],
  ["doctor", "doctor"],
  ["phpList", "php_list"],
  ["mailList", "mail_list"],
  ["mailGet", "mail_get"],
  ["mailClear", "mail_clear"],
  ["getSettings", "get_settings"],
  ["updateSettings", "update_settings"],
  ["serviceList", "service_list"],
  ["serviceInstall", "service_install"],
  ["serviceStart", "service_start"],
  ["serviceStop", "service_stop"],
  ["serviceRestart", "service_restart"],
  ["serviceSetPort", "service_set_port"],
  ["envSnippet", "env_snippet"],
  ["logSources", "log_sources"],
  ["logEntries", "log_entries"],
  ["nodeList", "node_list"],
  ["nodeInstall", "node_install"],
  ["phpVersions", "php_versions"],
  ["phpInstall", "php_install"],
  ["tunnelStart", "tunnel_start"],
  ["tunnelStop", "tunnel_stop"],
  ["forgetSite", "forget_site"],
  ["dockerControl", "docker_control"],
  ["devStart", "dev_start"],
  ["devStop", "dev_stop"],
  ["devList", "dev_list"],
  ["mysqlMigrate", "mysql_migrate"],
  ["dbConvert", "db_convert"],
  ["debugStatus", "debug_status"],
  ["debugSet", "debug_set"],
  ["tunnelList", "tunnel_list"],
  ["tunnelRequests", "tunnel_requests"],
  ["requestLog", "request_log"],
  ["requestDetail", "request_detail"],
  ["requestChain", "request_chain"],
  ["explainRequest", "explain_request"],
  ["sqlCaptureSet", "sql_capture_set"],
  ["sqlCaptureStatus", "sql_capture_status"],
  ["replayRequest", "replay_request"],
  ["requestToTest", "request_to_test"],
  ["hookList", "hook_list"],
  ["hookDetail", "hook_detail"],
  ["hookReplayTo", "hook_replay_to"],
  ["hookToTest", "hook_to_test"],
  ["hookClear", "hook_clear"],
  ["dbConnections", "db_connections"],
  ["dbTables", "db_tables"],
  ["dbQuery", "db_query"],
  ["dbColumns", "db_columns"],
  ["dbIndexes", "db_indexes"],
  ["dbForeignKeys", "db_foreign_keys"],
  ["dbTableDdl", "db_table_ddl"],
  ["dbUpdateCell", "db_update_cell"],
  ["dbDeleteRow", "db_delete_row"],
  ["openUrl", "open_url"],
  ["openPath", "open_path"],
] as const satisfies readonly (readonly [string, CommandName])[];

const NULL_WHEN_OMITTED: Partial<Record<CommandName, readonly string[]>> = {
  php_install: ["variant"],
};

/** Each method's name, command and keys; a key ending in "?" goes as null when left out. */
export const API_TABLE: readonly (readonly [ApiMethod, CommandName, readonly string[]])[] =
  METHODS.map(([method, command]) => [
    method,
    command,
    COMMAND_ARGS[command].map(([key]) =>
      NULL_WHEN_OMITTED[command]?.includes(key) ? `${key}?` : key,
    ),
  ]);

type Row = (typeof METHODS)[number];
export type ApiMethod = Row[0];

export type Api = {
  [R in Row as R[0]]: (...args: CommandParams[R[1]]) => Promise<CommandResults[R[1]]>;
};

/** Builds the method table over `invoke`. */
export function makeApi(invoke: Invoke): Api {
  const api: Record<string, (...args: unknown[]) => Promise<unknown>> = {};
  for (const [method, command, keys] of API_TABLE) {
    api[method] = (...values) => {
      const args: Record<string, unknown> = {};
      keys.forEach((key, i) => {
        if (key.endsWith("?")) args[key.slice(0, -1)] = values[i] ?? null;
        else args[key] = values[i];
      });
      return invoke(command, args);
    };
  }
  return api as unknown as Api;
}
