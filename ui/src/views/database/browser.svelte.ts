// The Database view's state and the order of its calls. Every reply is
// applied only while what it was asked for still stands: tables while their
// connection is chosen, columns and schema while their table is, a query
// result while its run is the latest and its connection and table are still
// chosen. Anything later is dropped, so a slow answer for one table can never
// give an edit of another table its key.
import { Actions } from "../../lib/actions.svelte";
import { Newest } from "../../lib/newest.svelte";
import {
  editorText,
  gridEditable,
  isProductionKey,
  keyProblem,
  primaryKeyColumns,
  primaryKeyPairs,
  shouldWrite,
  storedCell,
  tableQuery,
  valueProblem,
  writtenText,
  lineBreaks,
  type LineBreaks,
  type ResultSource,
} from "./grid";
import type { App } from "../../lib/app";
import type {
  Cell,
  ColumnInfo,
  ConnectionInfo,
  ForeignKey,
  IndexInfo,
  QueryResult,
} from "../../lib/types";
import { noDatabaseText, nothingWrittenText, updatedText } from "./texts";

/** What the browser takes from the page's app context. */
export type BrowserDeps = Pick<App, "api" | "notify" | "confirm">;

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
  /** the connection whose tables are being listed */
  listing = $state.raw<ConnectionInfo | null>(null);
  editing = $state<{ row: number; col: number } | null>(null);
  editText = $state("");
  /** how the open editor's line breaks are written back */
  #breaks: LineBreaks = "lf";

  private source = $state.raw<ResultSource | null>(null);
  readonly #connectionLoads = new Newest();
  /** the chosen connection's tables */
  readonly #tableLoads = new Newest();
  /** the chosen table's columns */
  readonly #columnLoads = new Newest();
  readonly #runs = new Newest();
  readonly #schemaLoads = new Newest();
  /** a written cell read again */
  readonly #readBacks = new Newest();

  get running(): boolean {
    return this.#runs.busy;
  }

  get schemaBusy(): boolean {
    return this.#schemaLoads.busy;
  }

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

  private readonly api: BrowserDeps["api"];
  private readonly notify: BrowserDeps["notify"];
  /** The cell writes; nothing is read again after them. */
  readonly #actions: Actions;

  /** The connections could not be listed: the error, shown in the list's place. */
  get connectionsError(): string | null {
    return this.#connectionLoads.error;
  }

  constructor(deps: BrowserDeps) {
    this.api = deps.api;
    this.notify = deps.notify;
    this.#actions = new Actions({ ...deps, refresh: () => {} });
  }

  /** Lists the connections and chooses the one named `site`, or else the first. */
  async open(site: string | null): Promise<void> {
    const listed = await this.#connectionLoads.load(
      () => this.api.dbConnections(),
      (list) => {
        this.connections = list;
        this.loaded = true;
      },
      // the view then shows the failure in the list's place
      () => (this.loaded = true),
    );
    if (!listed) return;
    const list = this.connections;
    const found = site === null ? undefined : list.find((c) => c.key === site);
    if (site !== null && found === undefined) this.notify(noDatabaseText(site));
    const first = found ?? list[0];
    if (first) await this.chooseConnection(first);
  }

  /** Drops every reply still on its way (the view is closing). */
  close(): void {
    for (const loads of [this.#connectionLoads, this.#tableLoads, this.#columnLoads]) loads.drop();
    this.#runs.drop();
    this.#schemaLoads.drop();
  }

  async chooseConnection(connection: ConnectionInfo): Promise<void> {
    this.close();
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
    await this.#tableLoads.load(
      () => this.api.dbTables(connection.key),
      (names) => {
        this.tables = names;
        this.listing = null;
      },
      (text) => {
        this.error = text;
        this.listing = null;
      },
    );
  }

  async chooseTable(table: string): Promise<void> {
    const connection = this.chosen;
    if (connection === null) return;
    this.#columnLoads.drop();
    this.#runs.drop();
    this.#schemaLoads.drop();
    this.table = table;
    this.mode = "data";
    this.sql = tableQuery(connection.engine, table);
    this.columns = [];
    this.indexes = [];
    this.foreignKeys = [];
    this.editing = null;
    let stands = false;
    await this.#columnLoads.load(
      () => this.api.dbColumns(connection.key, table),
      (columns) => {
        this.columns = columns;
        stands = true;
      },
      // Without columns the grid is simply not editable.
      () => (stands = true),
    );
    if (stands) await this.run();
  }

  async run(): Promise<void> {
    const connection = this.chosen;
    const sql = this.sql.trim();
    if (connection === null || sql === "") return;
    const source: ResultSource = { key: connection.key, table: this.table, sql };
    this.#runs.drop();
    this.error = "";
    this.editing = null;
    await this.#runs.load(
      () => this.api.dbQuery(connection.key, sql),
      (result) => {
        this.result = result;
        this.source = source;
      },
      (text) => {
        this.error = text;
        this.result = null;
        this.source = null;
      },
    );
  }

  showData(): void {
    this.mode = "data";
  }

  /** Columns, then indexes, then foreign keys; the first failure shows and skips the rest. */
  async showSchema(): Promise<void> {
    const connection = this.chosen;
    const table = this.table;
    if (connection === null || table === null) return;
    this.mode = "schema";
    this.error = "";
    this.#schemaLoads.drop();
    const loads = this.#schemaLoads;
    const fail = (text: string) => (this.error = text);
    const columns = () => this.api.dbColumns(connection.key, table);
    if (!(await loads.load(columns, (list) => (this.columns = list), fail))) return;
    const indexes = () => this.api.dbIndexes(connection.key, table);
    if (!(await loads.load(indexes, (list) => (this.indexes = list), fail))) return;
    await loads.load(
      () => this.api.dbForeignKeys(connection.key),
      (keys) => (this.foreignKeys = keys.filter((k) => k.table === table)),
      fail,
    );
  }

  /** Opens a cell's editor, or says why its row cannot be written. */
  openCell(row: number, col: number): void {
    const cells = this.result?.rows[row];
    const value = cells?.[col];
    if (!this.editable || cells === undefined || value === undefined) return;
    const pk = primaryKeyPairs(this.primaryKey, this.result!.columns, cells);
    const problem =
      keyProblem(this.chosen!.engine, this.columns, pk) ??
      valueProblem(this.result!.columns[col]!, value);
    if (problem !== null) {
      this.notify(problem);
      return;
    }
    this.editing = { row, col };
    this.#breaks = lineBreaks(value) ?? "lf";
    this.editText = editorText(value, this.#breaks);
  }

  cancelEdit(): void {
    this.editing = null;
  }

  /**
   * Writes the open cell when its text changed. The editor is closed before
   * the call, so the blur that follows an Enter finds nothing left to save.
   * The grid shows the new text only when a row was written, and then what
   * the server stored, read again by the row's key (the text sent stays when
   * that read fails).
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
    const text = writtenText(this.editText, this.#breaks);
    if (!shouldWrite(row[cell.col] ?? null, text)) return;
    const column = result.columns[cell.col]!;
    const pk = primaryKeyPairs(this.primaryKey, result.columns, row);
    const source = this.source;
    await this.#actions.run(() => this.api.dbUpdateCell(connection.key, table, column, text, pk), {
      message: (written) => (written === 0 ? nothingWrittenText(column) : updatedText(column)),
      after: (written) => {
        // shown only when written, and while the grid still shows the result the cell was edited in
        if (written === 0 || source !== this.source || this.result === null) return;
        this.#setCell(cell, text);
        const key = pk.map(([name, value]): [string, Cell] => [
          name,
          name === column ? text : value,
        ]);
        void this.#readBacks.load(
          () => this.api.dbQuery(connection.key, tableQuery(connection.engine, table)),
          (read) => {
            const stored = storedCell(read, key, column);
            if (stored !== undefined && source === this.source) this.#setCell(cell, stored);
          },
        );
      },
    });
  }

  #setCell(cell: { row: number; col: number }, value: Cell): void {
    if (this.result === null) return;
    const rows = this.result.rows.slice();
    const changed = rows[cell.row]!.slice();
    changed[cell.col] = value;
    rows[cell.row] = changed;
    this.result = { ...this.result, rows };
  }
}
