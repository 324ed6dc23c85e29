// The environment views' part of the scripted native side: a small model of
// the services, the mail catcher, the log files, the runtimes and Xdebug,
// and the commands that read and change it. `envReply` is serialised into
// the page with the rest of the fake: it must not refer to anything outside
// its own body.

export interface EnvModel {
  services: Record<string, unknown>[];
  snippet: string;
  mails: Record<string, unknown>[];
  logSources: Record<string, unknown>[];
  logEntries: Record<string, Record<string, unknown>[]>;
  phpVersions: Record<string, unknown>[];
  nodeVersions: Record<string, unknown>[];
  xdebug: { enabled: boolean; port: number; builds: Record<string, unknown>[] } | null;
  diagnostics: Record<string, unknown>[];
}

/** A command's argument keys and types, as the command layer reads them. */
export const ENV_SCHEMA: Record<string, Record<string, string>> = {
  service_install: { key: "text" },
  service_start: { key: "text" },
  service_stop: { key: "text" },
  service_restart: { key: "text" },
  service_set_port: { key: "text", port: "u16" },
  env_snippet: { site: "text?" },
  mail_get: { id: "u64" },
  log_entries: { path: "text", limit: "u64" },
  php_install: { version: "text", variant: "text?" },
  node_install: { version: "text" },
  debug_set: { enable: "bool" },
  mysql_migrate: { host: "text", port: "u16", user: "text", password: "text" },
  db_convert: { source: "object", target: "object" },
};

/**
 * The answer of one of the environment views' commands, or `undefined` when
 * `cmd` is not one of them; a failure is thrown as its text.
 */
export function envReply(model: EnvModel, cmd: string, args: Record<string, unknown>): unknown {
  const service = () => {
    const s = model.services.find((x) => x.key === args.key);
    if (!s) throw `unknown service ${String(args.key)}`;
    return s;
  };
  switch (cmd) {
    case "service_list":
      return model.services;
    case "service_install": {
      const s = service();
      s.installed = true;
      return `${s.name} installed`;
    }
    case "service_start": {
      const s = service();
      s.running = true;
      return `${s.name} started`;
    }
    case "service_stop": {
      const s = service();
      s.running = false;
      return `${s.name} stopped`;
    }
    case "service_restart":
      return `${service().name} restarted`;
    case "service_set_port": {
      const s = service();
      s.port = args.port;
      return `${s.name} now listens on port ${String(args.port)}`;
    }
    case "env_snippet":
      return model.snippet;
    case "mail_list":
      return model.mails.map((m) => ({
        id: m.id,
        from: m.from,
        to: m.to,
        subject: m.subject,
        received_at: m.received_at,
        received_ms: 0,
        size: m.size,
      }));
    case "mail_get":
      return model.mails.find((m) => m.id === args.id) ?? null;
    case "mail_clear": {
      const n = model.mails.length;
      model.mails = [];
      return `cleared ${n} messages`;
    }
    case "log_sources":
      return model.logSources;
    case "log_entries":
      return (model.logEntries[String(args.path)] ?? []).slice(0, Number(args.limit));
    case "php_versions":
      return model.phpVersions;
    case "php_install": {
      const row = model.phpVersions.find((r) => r.major === args.version);
      if (!row) throw `PHP ${String(args.version)} is not offered`;
      const was = row.installed;
      row.installed = true;
      return `PHP ${String(args.version)} ${was ? "updated" : "installed"}`;
    }
    case "node_list":
      return model.nodeVersions;
    case "node_install": {
      const row = model.nodeVersions.find((r) => r.major === args.version);
      if (!row) throw `Node ${String(args.version)} is not offered`;
      row.installed = true;
      row.version ??= `${String(args.version)}.0.0`;
      return `Node ${String(args.version)} installed`;
    }
    case "debug_status":
      if (!model.xdebug) throw "xdebug: no status";
      return model.xdebug;
    case "debug_set":
      if (!model.xdebug) throw "xdebug: no status";
      model.xdebug = { ...model.xdebug, enabled: args.enable === true };
      return model.xdebug;
    case "doctor":
      return model.diagnostics;
    case "mysql_migrate":
      return `migrated 3 databases from ${String(args.host)}:${String(args.port)}`;
    case "db_convert":
      return "converted 4 tables";
    default:
      return undefined;
  }
}

const svc = (key: string, name: string, category: string, extra: Record<string, unknown> = {}) => ({
  key,
  name,
  category,
  installed: false,
  running: false,
  port: 0,
  version: "",
  host: "127.0.0.1",
  username: null,
  socket: null,
  uri: "",
  on_demand: false,
  idle_secs: null,
  ...extra,
});

/** The environment the views' tests start from. */
export function envModel(extra: Partial<EnvModel> = {}): EnvModel {
  return {
    services: [
      svc("mysql", "MySQL", "Databases", {
        version: "8.4.3",
        port: 3306,
        username: "root",
        uri: "mysql://root@127.0.0.1:3306",
      }),
      svc("redis", "Redis", "Caches", {
        installed: true,
        running: true,
        version: "7.4.1",
        port: 6379,
        uri: "redis://127.0.0.1:6379",
      }),
      svc("postgres", "PostgreSQL", "Databases", {
        installed: true,
        version: "17.2",
        port: 5432,
        username: "pelto",
        socket: "/tmp/.s.PGSQL.5432",
        uri: "postgres://pelto@127.0.0.1:5432",
      }),
    ],
    snippet: "DB_CONNECTION=mysql\nDB_HOST=127.0.0.1\nDB_PORT=3306\nDB_USERNAME=root\n",
    mails: [],
    logSources: [],
    logEntries: {},
    phpVersions: [
      { major: "8.4", installed: true },
      { major: "8.3", installed: false },
    ],
    nodeVersions: [
      { major: "22", installed: true, version: "22.11.0" },
      { major: "20", installed: false },
    ],
    xdebug: { enabled: false, port: 9003, builds: [] },
    diagnostics: [],
    ...extra,
  };
}
