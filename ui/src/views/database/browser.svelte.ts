// The Database view's state and the order of its calls. Every reply is
// applied only while what it was asked for still stands: tables while their
// connection is chosen, columns and schema while their table is, a query
// result while its run is the latest and its connection and table are still
// chosen. Anything later is dropped, so a slow answer for one table can never
// give an edit of another table its key.
import {
  editText,
  gridEditable,
  isProductionKey,
  keyProblem,
  primaryKeyColumns,
  primaryKeyPairs,
  shouldWrite,
  tableQuery,
  type ResultSource,
} from "./grid";
import type {
  Cell,
  ColumnInfo,
  ConnectionInfo,
  ForeignKey,
  IndexInfo,
  QueryResult,
} from "../../lib/types";
import { noDatabaseText, nothingWrittenText, updatedText } from "./texts";

/** The native calls the view makes. */
export interface DatabaseApi {
  dbConnections(): Promise<ConnectionInfo[]>;
  dbTables(key: string): Promise<string[]>;
  dbQuery(key: string, sql: string): Promise<QueryResult>;
  dbColumns(key: string, table: string): Promise<ColumnInfo[]>;
  dbIndexes(key: string, table: string): Promise<IndexInfo[]>;
  dbForeignKeys(key: string): Promise<ForeignKey[]>;
  dbUpdateCell(
    key: string,
    table: string,
    column: string,
    value: string | null,
    pk: [string, Cell][],
  ): Promise<unknown>;
}

export type Mode = "data" | "schema";

export class DatabaseBrowser {
  /** false until `db_connections` has answered */
  loaded = $state(false);
  connections = $state.raw<ConnectionInfo[]>([]);
  chosen = $state.raw<ConnectionInfo | null>(null);
  tables = $state.raw<string[]>([]);
  table = $state<string | null>(null);
  mode = $state<Mode>("data");
  sql = $state("");
  result = $state.raw<QueryResult | null>(null);
  columns = $state.raw<ColumnInfo[]>([]);
  indexes = $state.raw<IndexInfo[]>([]);
  foreignKeys = $state.raw<ForeignKey[]>([]);
  error = $state("");
  running = $state(false);
  /** the connection whose tables are being listed */
  listing = $state.raw<ConnectionInfo | null>(null);
  schemaBusy = $state(false);
  editing = $state<{ row: number; col: number } | null>(null);
  editText = $state("");

  private source = $state.raw<ResultSource | null>(null);
  private connectionTurn = 0;
  private tableTurn = 0;
  private runTurn = 0;
  private schemaTurn = 0;
  private resultTurn = 0;

  readonly primaryKey = $derived(primaryKeyColumns(this.columns));
  readonly production = $derived(
    this.chosen !== null && isProductionKey(this.connections, this.chosen.key),
  );
  readonly editable = $derived(
    gridEditable({
      connections: this.connections,
      key: this.chosen?.key ?? null,
      engine: this.chosen?.engine ?? "",
      table: this.table,
      columns: this.columns,
      result: this.result,
      source: this.source,
    }),
  );

  constructor(
    private readonly api: DatabaseApi,
    private readonly notify: (text: string) => void,
  ) {}

  /** Lists the connections and chooses the one named `site`, or else the first. */
  async open(site: string | null): Promise<void> {
    const turn = this.connectionTurn;
    let list: ConnectionInfo[];
    try {
      list = await this.api.dbConnections();
    } catch {
      // The view then shows its empty state.
      if (turn === this.connectionTurn) this.loaded = true;
      return;
    }
    if (turn !== this.connectionTurn) return;
    this.connections = list;
    this.loaded = true;
    const found = site === null ? undefined : list.find((c) => c.key === site);
    if (site !== null && found === undefined) this.notify(noDatabaseText(site));
    const first = found ?? list[0];
    if (first) await this.chooseConnection(first);
  }

  /** Drops every reply still on its way (the view is closing). */
  close(): void {
    this.connectionTurn++;
    this.tableTurn++;
    this.runTurn++;
    this.schemaTurn++;
  }

  async chooseConnection(connection: ConnectionInfo): Promise<void> {
    const turn = ++this.connectionTurn;
    this.tableTurn++;
    this.chosen = connection;
    this.result = null;
    this.source = null;
    this.error = "";
    this.tables = [];
    this.table = null;
    this.columns = [];
    this.indexes = [];
    this.foreignKeys = [];
    this.editing = null;
    this.listing = connection;
    try {
      const names = await this.api.dbTables(connection.key);
      if (turn === this.connectionTurn) this.tables = names;
    } catch (e) {
      if (turn === this.connectionTurn) this.error = String(e);
    } finally {
      if (turn === this.connectionTurn) this.listing = null;
    }
  }

  async chooseTable(table: string): Promise<void> {
    const connection = this.chosen;
    if (connection === null) return;
    const turn = ++this.tableTurn;
    this.table = table;
    this.mode = "data";
    this.sql = tableQuery(connection.engine, table);
    this.columns = [];
    this.indexes = [];
    this.foreignKeys = [];
    this.editing = null;
    try {
      const columns = await this.api.dbColumns(connection.key, table);
      if (turn === this.tableTurn) this.columns = columns;
    } catch {
      // Without columns the grid is simply not editable.
    }
    if (turn === this.tableTurn) await this.run();
  }

  async run(): Promise<void> {
    const connection = this.chosen;
    const sql = this.sql.trim();
    if (connection === null || sql === "") return;
    const turn = ++this.runTurn;
    const connectionTurn = this.connectionTurn;
    const tableTurn = this.tableTurn;
    const source: ResultSource = { key: connection.key, table: this.table, sql };
    const current = () =>
      turn === this.runTurn &&
      connectionTurn === this.connectionTurn &&
      tableTurn === this.tableTurn;
    this.running = true;
    this.error = "";
    this.editing = null;
    try {
      const result = await this.api.dbQuery(connection.key, sql);
      if (current()) {
        this.resultTurn++;
        this.result = result;
        this.source = source;
      }
    } catch (e) {
      if (current()) {
        this.error = String(e);
        this.result = null;
        this.source = null;
      }
    } finally {
      if (turn === this.runTurn) this.running = false;
    }
  }

  showData(): void {
    this.mode = "data";
  }

  async showSchema(): Promise<void> {
    const connection = this.chosen;
    const table = this.table;
    if (connection === null || table === null) return;
    this.mode = "schema";
    this.error = "";
    const turn = ++this.schemaTurn;
    const tableTurn = this.tableTurn;
    const current = () => turn === this.schemaTurn && tableTurn === this.tableTurn;
    this.schemaBusy = true;
    try {
      const columns = await this.api.dbColumns(connection.key, table);
      if (!current()) return;
      this.columns = columns;
      const indexes = await this.api.dbIndexes(connection.key, table);
      if (!current()) return;
      this.indexes = indexes;
      const keys = await this.api.dbForeignKeys(connection.key);
      if (!current()) return;
      this.foreignKeys = keys.filter((k) => k.table === table);
    } catch (e) {
      if (current()) this.error = String(e);
    } finally {
      if (turn === this.schemaTurn) this.schemaBusy = false;
    }
  }

  /** Opens a cell's editor, or says why its row cannot be written. */
  openCell(row: number, col: number): void {
    const cells = this.result?.rows[row];
    const value = cells?.[col];
    if (!this.editable || cells === undefined || value === undefined) return;
    const pk = primaryKeyPairs(this.primaryKey, this.result!.columns, cells);
    const problem = keyProblem(this.chosen!.engine, this.columns, pk);
    if (problem !== null) {
      this.notify(problem);
      return;
    }
    this.editing = { row, col };
    this.editText = editText(value);
  }

  cancelEdit(): void {
    this.editing = null;
  }

  /**
   * Writes the open cell when its text changed. The editor is closed before
   * the call, so the blur that follows an Enter finds nothing left to save.
   * The grid shows the new text only when a row was written.
   */
  async saveEdit(): Promise<void> {
    const cell = this.editing;
    const result = this.result;
    const connection = this.chosen;
    const table = this.table;
    if (cell === null || result === null || connection === null || table === null) return;
    this.editing = null;
    if (!this.editable) return;
    const row = result.rows[cell.row]!;
    const text = this.editText;
    if (!shouldWrite(row[cell.col] ?? null, text)) return;
    const column = result.columns[cell.col]!;
    const pk = primaryKeyPairs(this.primaryKey, result.columns, row);
    const resultTurn = this.resultTurn;
    let written: unknown;
    try {
      written = await this.api.dbUpdateCell(connection.key, table, column, text, pk);
    } catch (e) {
      this.notify(String(e));
      return;
    }
    if (written === 0) {
      this.notify(nothingWrittenText(column));
      return;
    }
    if (resultTurn === this.resultTurn && this.result !== null) {
      const rows = this.result.rows.slice();
      const changed = rows[cell.row]!.slice();
      changed[cell.col] = text;
      rows[cell.row] = changed;
      this.result = { ...this.result, rows };
    }
    this.notify(updatedText(column));
  }
}
