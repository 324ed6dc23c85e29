// The result grid's rules: the query a chosen table is read with, its meta
// line, which grids and rows may be edited, the primary-key pairs that name an
// edited row, and when an edit is written.
import type { Cell, ColumnInfo, ConnectionInfo, QueryResult } from "../../lib/types";
import { tableName } from "./table-name";
import { keyBinaryText, keyNotTextText, lineBreaksText } from "./texts";

/** The query put into the editor when a table is picked; a plain name stays bare. */
export function tableQuery(engine: string, table: string): string {
  return `select * from ${tableName(engine, table)} limit 500`;
}

/** Names of the columns whose key reads as a primary key, in column order. */
export function primaryKeyColumns(columns: readonly ColumnInfo[]): string[] {
  return columns.filter((c) => /pri|pk/i.test(c.key)).map((c) => c.name);
}

/**
 * Two sites of one name give two entries with the same key, and the native
 * side keeps only one of them: a key counts as production when any entry
 * carrying it does.
 */
export function isProductionKey(connections: readonly ConnectionInfo[], key: string): boolean {
  return connections.some((c) => c.key === key && c.is_prod);
}

/** What a result was run for: the connection, the table chosen then, and the SQL sent. */
export interface ResultSource {
  key: string;
  table: string | null;
  sql: string;
}

export interface EditContext {
  connections: readonly ConnectionInfo[];
  key: string | null;
  engine: string;
  table: string | null;
  columns: readonly ColumnInfo[];
  result: QueryResult | null;
  source: ResultSource | null;
}

/**
 * A grid may be edited only when it is the chosen table's own query, run on
 * the chosen connection, and shows every primary-key column: an update goes
 * to the chosen table with key values taken from the grid, so any other
 * query could name another table's row.
 */
export function gridEditable(c: EditContext): boolean {
  if (c.key === null || c.table === null || c.result === null || c.source === null) return false;
  const pk = primaryKeyColumns(c.columns);
  return (
    pk.length > 0 &&
    !isProductionKey(c.connections, c.key) &&
    c.source.key === c.key &&
    c.source.table === c.table &&
    c.source.sql === tableQuery(c.engine, c.table) &&
    pk.every((name) => c.result!.columns.includes(name))
  );
}

/** The [column, value] pairs naming a grid row, in primary-key order. */
export function primaryKeyPairs(
  pk: readonly string[],
  columns: readonly string[],
  row: readonly Cell[],
): [string, Cell][] {
  return pk.map((name) => {
    const at = columns.indexOf(name);
    return [name, at < 0 ? null : (row[at] ?? null)];
  });
}

/**
 * Key columns whose values the grid holds only as a placeholder: SQLite shows
 * a blob as its size.
 */
const PLACEHOLDER_TYPES = new Map<string, RegExp>([["sqlite", /blob/i]]);

/**
 * Why a row cannot be written by its key, or null when it can. A key value
 * that holds U+FFFD, or comes from a column shown as a placeholder, would be
 * sent as text the row does not hold, and the write would match no row or
 * another one.
 */
export function keyProblem(
  engine: string,
  columns: readonly ColumnInfo[],
  pairs: readonly [string, Cell][],
): string | null {
  for (const [name, value] of pairs) {
    const type = columns.find((c) => c.name === name)?.data_type ?? "";
    if (PLACEHOLDER_TYPES.get(engine)?.test(type)) return keyBinaryText(name, type);
    if (value?.includes("\uFFFD")) return keyNotTextText(name);
  }
  return null;
}

/**
 * A cell's value as the server holds it after a write, from the table read
 * again: the one row whose key columns read as `pk` (the key after the
 * write). Undefined when no such single row is there.
 */
export function storedCell(
  read: QueryResult,
  pk: readonly [string, Cell][],
  column: string,
): Cell | undefined {
  const at = read.columns.indexOf(column);
  const keys = pk.map(([name]) => read.columns.indexOf(name));
  if (at < 0 || keys.some((k) => k < 0)) return undefined;
  const found = read.rows.filter((row) => keys.every((k, i) => row[k] === pk[i]![1]));
  return found.length === 1 ? found[0]![at] : undefined;
}

/** The dim line above the grid, without the edit hint. */
export function metaLine(r: QueryResult): string {
  const n = r.rows.length;
  const size = r.is_select
    ? `${n} ${n === 1 ? "row" : "rows"}`
    : `${r.rows_affected ?? 0} affected`;
  return `${size} · ${r.elapsed_ms}ms${r.truncated ? " · truncated" : ""} `;
}

/** The text a cell editor opens with. */
export function editText(value: Cell): string {
  return value ?? "";
}

/**
 * How a value's line breaks come through its editor, which has only line
 * feeds: "crlf" when every break is CR LF (given back as such on writing),
 * "lf" when there is no carriage return; null when a carriage return stands
 * alone or beside a bare line feed, which the editor cannot keep.
 */
export type LineBreaks = "lf" | "crlf";
export function lineBreaks(value: Cell): LineBreaks | null {
  if (value === null || !value.includes("\r")) return "lf";
  const rest = value.replaceAll("\r\n", "");
  return rest.includes("\r") || rest.includes("\n") ? null : "crlf";
}

/** Why a cell's value cannot be edited as it is, or null when it can. */
export function valueProblem(column: string, value: Cell): string | null {
  return lineBreaks(value) === null ? lineBreaksText(column) : null;
}

/** The editor's text for a value, and the value written for an editor's text. */
export function editorText(value: Cell, breaks: LineBreaks): string {
  const text = editText(value);
  return breaks === "crlf" ? text.replaceAll("\r\n", "\n") : text;
}
export function writtenText(text: string, breaks: LineBreaks): string {
  return breaks === "crlf" ? text.replace(/\r?\n/g, "\r\n") : text;
}

/**
 * Only a changed text is written: opening a cell and leaving it must not
 * turn a NULL into an empty text, nor write a placeholder back.
 */
export function shouldWrite(value: Cell, text: string): boolean {
  return text !== editText(value);
}
