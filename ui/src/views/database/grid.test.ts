import { describe, expect, it } from "vitest";
import {
  gridEditable,
  isProductionKey,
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
    table: "users",
    columns: [col("id", "PRI"), col("name")],
    result: result(["id", "name"]),
    source: { key: "shop", table: "users", sql: tableQuery("users") },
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
      { source: { key: "shop", table: "orders", sql: tableQuery("orders") } },
      false,
    ],
    [
      "a result of another connection",
      { source: { key: "blog", table: "users", sql: tableQuery("users") } },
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
      { key: "live", source: { key: "live", table: "users", sql: tableQuery("users") } },
      false,
    ],
    [
      "a key shared with a production entry",
      { connections: [conn("shop"), conn("shop", true)] },
      false,
    ],
    ["no table chosen", { table: null }, false],
    ["no result", { result: null, source: null }, false],
  ];
  it.each(cases)("%s", (_, change, editable) => {
    expect(gridEditable({ ...base, ...change })).toBe(editable);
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
