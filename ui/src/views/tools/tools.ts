// The Tools view's data: the database kinds of the conversion card and their
// endpoint defaults, the kind switch, and the arguments of its calls.
import type { DbConnSpec } from "../../lib/types";

export type DbKind = "mysql" | "sivrosql" | "postgres" | "sqlite";

export interface DbKindInfo {
  value: DbKind;
  label: string;
  port: number;
  user: string;
}

/** The kinds, with the port and user an endpoint of that kind starts with. */
export const DB_KINDS: readonly DbKindInfo[] = [
  { value: "mysql", label: "MySQL", port: 3306, user: "root" },
  { value: "sivrosql", label: "SivroSQL", port: 3307, user: "root" },
  { value: "postgres", label: "PostgreSQL", port: 5432, user: "pelto" },
  { value: "sqlite", label: "SQLite", port: 3306, user: "root" },
];

/** The order of each select's options. */
export const SOURCE_KINDS: readonly DbKind[] = ["mysql", "sivrosql", "postgres", "sqlite"];
export const TARGET_KINDS: readonly DbKind[] = ["sqlite", "mysql", "sivrosql", "postgres"];

export const DEFAULT_HOST = "127.0.0.1";

/**
 * A conversion endpoint as the card edits and sends it: every member of a
 * `DbConnSpec`, always all seven, the port null while its field is empty.
 */
export type Endpoint = Required<Omit<DbConnSpec, "port">> & { port: number | null };

export function kindInfo(kind: string): DbKindInfo {
  return DB_KINDS.find((k) => k.value === kind) ?? DB_KINDS[0];
}

export function endpointDefaults(kind: DbKind): Endpoint {
  const info = kindInfo(kind);
  return {
    kind,
    host: DEFAULT_HOST,
    port: info.port,
    user: info.user,
    password: "",
    database: "",
    path: "",
  };
}

/**
 * A new kind for an endpoint: host, port and user go back to that kind's
 * defaults; what the user typed as password, database and path stays.
 */
export function switchKind(endpoint: Endpoint, kind: DbKind): Endpoint {
  const fresh = endpointDefaults(kind);
  return {
    ...fresh,
    password: endpoint.password,
    database: endpoint.database,
    path: endpoint.path,
  };
}

/** A plain copy with the members in the order the command reads them. */
export function specArgument(e: Endpoint): Endpoint {
  return {
    kind: e.kind,
    host: e.host,
    port: e.port,
    user: e.user,
    password: e.password,
    database: e.database,
    path: e.path,
  };
}

/** A number field's value as sent: null when the field is empty. */
export function portArgument(value: number | null | undefined): number | null {
  return typeof value === "number" && !Number.isNaN(value) ? value : null;
}

export const DEFAULT_DBGP_PORT = 9003;

/** The DBGp port named in the Xdebug texts: the status's, or 9003 while none is held. */
export function dbgpPort(status: { port: number } | null | undefined): number {
  return status ? status.port : DEFAULT_DBGP_PORT;
}

export function xdebugToast(enabled: boolean): string {
  return enabled ? "Xdebug enabled" : "Xdebug disabled";
}

export const MIGRATION_DONE = "MySQL migration complete";
export const CONVERSION_DONE = "Database conversion complete";
