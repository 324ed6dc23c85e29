import { describe, expect, it } from "vitest";
import {
  gridEditable,
  isProductionKey,
  keyProblem,
  metaLine,
  primaryKeyColumns,
  primaryKeyPairs,
  shouldWrite,
  tableQuery,
  type EditContext,
} from "./grid";
import type { ColumnInfo, ConnectionInfo, QueryResult } from "../../lib/types";

const conn = (key: string, is_prod = false): ConnectionInfo => ({
  key,
  label: key,
  engine: "mysql",
  database: key,
  environment: is_prod ? "Production" : "Local",
  is_prod,
});
const col = (name: string, key = ""): ColumnInfo => ({
  name,
  data_type: "int",
  nullable: false,
  key,
});
const result = (columns: string[], rows: (string | null)[][] = []): QueryResult => ({
  columns,
  rows,
  rows_affected: null,
  elapsed_ms: 3,
  is_select: true,
  truncated: false,
});

describe("tableQuery", () => {
  // engine, name as listed, the query put into the editor
  const cases: [string, string, string][] = [
    ["mysql", "users", "select * from users limit 500"],
    ["postgres", "users", "select * from users limit 500"],
    ["sqlite", "users", "select * from users limit 500"],
    ["clickhouse", "users", "select * from users limit 500"],
    ["postgres", "order_items_2", "select * from order_items_2 limit 500"],
    // capitals: PostgreSQL alone folds a bare name
    ["postgres", "Stocks", 'select * from "Stocks" limit 500'],
    ["mysql", "Stocks", "select * from Stocks limit 500"],
    ["sqlite", "Stocks", "select * from Stocks limit 500"],
    ["clickhouse", "Stocks", "select * from Stocks limit 500"],
    // a blank
    ["postgres", "my table", 'select * from "my table" limit 500'],
    ["mysql", "my table", "select * from `my table` limit 500"],
    ["sqlite", "my table", 'select * from "my table" limit 500'],
    ["clickhouse", "my table", "select * from `my table` limit 500"],
    // reserved words, in any letter case
    ["postgres", "order", 'select * from "order" limit 500'],
    ["postgres", "user", 'select * from "user" limit 500'],
    ["postgres", "current_date", 'select * from "current_date" limit 500'],
    ["mysql", "Order", "select * from `Order` limit 500"],
    ["mysql", "groups", "select * from `groups` limit 500"],
    ["sqlite", "ORDER", 'select * from "ORDER" limit 500'],
    ["clickhouse", "order", "select * from order limit 500"],
    // keywords that are names to the engine stay bare
    ["postgres", "data", "select * from data limit 500"],
    ["mysql", "status", "select * from status limit 500"],
    ["sqlite", "left", "select * from left limit 500"],
    // quote characters inside the name are doubled
    ["postgres", 'a"b', 'select * from "a""b" limit 500'],
    ["mysql", "a`b", "select * from `a``b` limit 500"],
    ["sqlite", 'a"b', 'select * from "a""b" limit 500'],
    ["clickhouse", "a`b\\c", "select * from `a``b\\\\c` limit 500"],
    ["mysql", 'a"b\\c', 'select * from `a"b\\c` limit 500'],
    // a leading digit, a letter beyond ASCII, a dot
    ["mysql", "2fa_codes", "select * from `2fa_codes` limit 500"],
    // a bare name with a leading underscore can read as a character-set introducer
    ["mysql", "_utf8mb4", "select * from `_utf8mb4` limit 500"],
    ["mysql", "_binary", "select * from `_binary` limit 500"],
    ["mysql", "_drafts", "select * from `_drafts` limit 500"],
    ["mysql", "user_drafts", "select * from user_drafts limit 500"],
    ["sqlite", "_drafts", "select * from _drafts limit 500"],
    ["postgres", "käyttäjät", 'select * from "käyttäjät" limit 500'],
    ["sqlite", "archive.notes", 'select * from "archive.notes" limit 500'],
    // an engine this view does not know gets the name as listed
    ["oracle", "my table", "select * from my table limit 500"],
    ["constructor", "my table", "select * from my table limit 500"],
  ];
  it.each(cases)("%s %j", (engine, table, sql) => {
    expect(tableQuery(engine, table)).toBe(sql);
  });
});

describe("primary-key columns", () => {
  it("takes every key reading pri or pk, in column order", () => {
    const columns = [
      col("b", "PRI"),
      col("x", "UNI"),
      col("a", "pri"),
      col("c", "PK"),
      col("d", ""),
      col("e", "MUL"),
    ];
    expect(primaryKeyColumns(columns)).toEqual(["b", "a", "c"]);
  });

  it("pairs a composite key in key order, taking values from the result's columns", () => {
    const pairs = primaryKeyPairs(
      ["order_id", "line"],
      ["line", "sku", "order_id", "line"],
      ["2", "A-1", "77", "9"],
    );
    expect(pairs).toEqual([
      ["order_id", "77"],
      ["line", "2"],
    ]);
    expect(primaryKeyPairs(["id", "k"], ["id"], [null])).toEqual([
      ["id", null],
      ["k", null],
    ]);
  });
});

describe("isProductionKey", () => {
  it("holds when any entry with the key is production", () => {
    const list = [conn("shop"), conn("blog"), conn("shop", true)];
    expect(isProductionKey(list, "shop")).toBe(true);
    expect(isProductionKey(list, "blog")).toBe(false);
    expect(isProductionKey(list, "none")).toBe(false);
  });
});

describe("gridEditable", () => {
  const base: EditContext = {
    connections: [conn("shop"), conn("live", true)],
    key: "shop",
    engine: "mysql",
    table: "users",
    columns: [col("id", "PRI"), col("name")],
    result: result(["id", "name"]),
    source: { key: "shop", table: "users", sql: tableQuery("mysql", "users") },
  };
  const cases: [string, Partial<EditContext>, boolean][] = [
    ["the chosen table's own query with its key", {}, true],
    [
      "a hand-written query on another table",
      { source: { key: "shop", table: "users", sql: "select id, name from products" } },
      false,
    ],
    [
      "the chosen table's query, edited",
      { source: { key: "shop", table: "users", sql: "select * from users where id > 1" } },
      false,
    ],
    [
      "a result of the table chosen before",
      { source: { key: "shop", table: "orders", sql: tableQuery("mysql", "orders") } },
      false,
    ],
    [
      "a result of another connection",
      { source: { key: "blog", table: "users", sql: tableQuery("mysql", "users") } },
      false,
    ],
    ["a result without the key column", { result: result(["name"]) }, false],
    [
      "a composite key with one part missing",
      { columns: [col("id", "PRI"), col("tenant", "PRI")] },
      false,
    ],
    ["no primary-key column", { columns: [col("id", "UNI"), col("name")] }, false],
    ["no columns (their call failed)", { columns: [] }, false],
    [
      "a production connection",
      { key: "live", source: { key: "live", table: "users", sql: tableQuery("mysql", "users") } },
      false,
    ],
    [
      "a key shared with a production entry",
      { connections: [conn("shop"), conn("shop", true)] },
      false,
    ],
    [
      "a name that needs quoting, run as built",
      {
        engine: "postgres",
        table: "Stocks",
        source: { key: "shop", table: "Stocks", sql: 'select * from "Stocks" limit 500' },
      },
      true,
    ],
    [
      "the same name unquoted, which reads another table",
      {
        engine: "postgres",
        table: "Stocks",
        source: { key: "shop", table: "Stocks", sql: "select * from Stocks limit 500" },
      },
      false,
    ],
    ["no table chosen", { table: null }, false],
    ["no result", { result: null, source: null }, false],
  ];
  it.each(cases)("%s", (_, change, editable) => {
    expect(gridEditable({ ...base, ...change })).toBe(editable);
  });
});

describe("keyProblem", () => {
  const typed = (name: string, data_type: string): ColumnInfo => ({
    name,
    data_type,
    nullable: false,
    key: "PRI",
  });
  const columns = [typed("id", "binary(16)"), typed("blob_id", "BLOB"), typed("n", "int")];
  const cases: [string, string, [string, string | null][], string | null][] = [
    ["a text key", "mysql", [["id", "ab12"]], null],
    ["a NULL key", "mysql", [["id", null]], null],
    [
      "bytes that did not arrive as text",
      "mysql",
      [["id", "\u0001\uFFFD\uFFFDx"]],
      "This row cannot be edited: its key id holds bytes that are not text",
    ],
    [
      "the second part of a composite key",
      "postgres",
      [
        ["n", "1"],
        ["id", "a\uFFFD"],
      ],
      "This row cannot be edited: its key id holds bytes that are not text",
    ],
    [
      "a SQLite blob key, shown as its size",
      "sqlite",
      [["blob_id", "<16 bytes>"]],
      "This row cannot be edited: its key blob_id (BLOB) cannot be sent back as text",
    ],
    ["a blob type elsewhere, whose text is the value", "postgres", [["blob_id", "x"]], null],
  ];
  it.each(cases)("%s", (_, engine, pairs, problem) => {
    expect(keyProblem(engine, columns, pairs)).toBe(problem);
  });
});

describe("metaLine", () => {
  const cases: [string, Partial<QueryResult>, string][] = [
    ["one row", { rows: [["1"]] }, "1 row · 3ms "],
    ["no rows", { rows: [] }, "0 rows · 3ms "],
    ["two rows, truncated", { rows: [["1"], ["2"]], truncated: true }, "2 rows · 3ms · truncated "],
    ["a statement", { is_select: false, rows_affected: 3, elapsed_ms: 12 }, "3 affected · 12ms "],
    ["a statement with no count", { is_select: false, rows_affected: null }, "0 affected · 3ms "],
  ];
  it.each(cases)("%s", (_, change, line) => {
    expect(metaLine({ ...result(["id"]), ...change })).toBe(line);
  });
});

describe("shouldWrite", () => {
  const cases: [string | null, string, boolean][] = [
    [null, "", false],
    [null, "x", true],
    ["a", "a", false],
    ["a", "b", true],
    ["a", "", true],
    ["", "", false],
    ["[blob 2 bytes]", "[blob 2 bytes]", false],
  ];
  it.each(cases)("cell %j, text %j → %s", (value, text, write) => {
    expect(shouldWrite(value, text)).toBe(write);
  });
});
