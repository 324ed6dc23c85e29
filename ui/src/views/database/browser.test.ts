import { describe, expect, it } from "vitest";
import { API_TABLE, makeApi, type ApiMethod } from "../../lib/api";
import { fakeNative, settle } from "../../testing/fake-invoke";
import { DatabaseBrowser } from "./browser.svelte";
import { tableQuery } from "./grid";
import type { ColumnInfo, ConnectionInfo, QueryResult } from "../../lib/types";

interface Pending {
  method: ApiMethod;
  args: unknown[];
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

/**
 * The database commands over the contract-checked native side; every call
 * waits until the test answers it. Calls are listed as the view's method
 * and its parameters.
 */
function heldApi() {
  const pending: Pending[] = [];
  const calls: [string, ...unknown[]][] = [];
  const replies: Record<string, (args: Record<string, unknown>) => Promise<unknown>> = {};
  for (const [method, command, keys] of API_TABLE) {
    if (!method.startsWith("db")) continue;
    replies[command] = (args) =>
      new Promise((resolve, reject) => {
        const values = keys.map((key) => args[key.replace(/\?$/, "")]);
        calls.push([method, ...values]);
        pending.push({ method, args: values, resolve, reject });
      });
  }
  const api = makeApi(fakeNative(replies).invoke);
  const take = (method: ApiMethod, match?: (args: unknown[]) => boolean) => {
    const at = pending.findIndex((p) => p.method === method && (!match || match(p.args)));
    if (at < 0) throw new Error(`no pending ${method}`);
    return pending.splice(at, 1)[0]!;
  };
  return {
    api,
    calls,
    pending,
    async answer(method: ApiMethod, value: unknown, match?: (a: unknown[]) => boolean) {
      take(method, match).resolve(structuredClone(value));
      await settle();
    },
    async fail(method: ApiMethod, text: string) {
      take(method).reject(text);
      await settle();
    },
  };
}

const conn = (key: string, is_prod = false, engine = "sqlite"): ConnectionInfo => ({
  key,
  label: key,
  engine,
  database: "",
  environment: "Local",
  is_prod,
});
const col = (name: string, key = ""): ColumnInfo => ({
  name,
  data_type: "text",
  nullable: true,
  key,
});
const rows = (columns: string[], data: (string | null)[][]): QueryResult => ({
  columns,
  rows: data,
  rows_affected: null,
  elapsed_ms: 1,
  is_select: true,
  truncated: false,
});

function setup() {
  const native = heldApi();
  const toasts: string[] = [];
  const db = new DatabaseBrowser({
    api: native.api,
    notify: (t) => toasts.push(t),
    confirm: async () => true,
  });
  return { native, toasts, db };
}

const usersRows: (string | null)[][] = [
  ["1", "ann", null],
  ["2", "bob", "x"],
];

/** A browser on connection `shop` with table `users` open and answered. */
async function withUsers(columns = [col("id", "PRI"), col("name")], data = usersRows) {
  const s = setup();
  const opening = s.db.open(null);
  await s.native.answer("dbConnections", [conn("shop"), conn("blog")]);
  await s.native.answer("dbTables", ["users", "orders"]);
  await opening;
  const picking = s.db.chooseTable("users");
  await s.native.answer("dbColumns", columns);
  await s.native.answer("dbQuery", rows(["id", "name", "note"], data));
  await picking;
  s.native.calls.length = 0;
  return s;
}

describe("opening", () => {
  const cases: [string, string | null, ConnectionInfo[], string[], string | null][] = [
    ["no site: the first connection", null, [conn("a"), conn("b")], [], "a"],
    ["the site's connection", "b", [conn("a"), conn("b")], [], "b"],
    [
      "a site without one: toast, then the first",
      "zz",
      [conn("a")],
      ["zz has no database in its .env"],
      "a",
    ],
    ["no connections at all", "zz", [], ["zz has no database in its .env"], null],
  ];
  it.each(cases)("%s", async (_, site, list, toasts, chosen) => {
    const s = setup();
    const opening = s.db.open(site);
    await s.native.answer("dbConnections", list);
    expect(s.toasts).toEqual(toasts);
    expect(s.db.chosen?.key ?? null).toBe(chosen);
    expect(s.native.calls).toEqual([["dbConnections"], ...(chosen ? [["dbTables", chosen]] : [])]);
    if (chosen) await s.native.answer("dbTables", ["t1"]);
    await opening;
    expect(s.db.tables).toEqual(chosen ? ["t1"] : []);
    expect(s.db.loaded).toBe(true);
  });

  it("a failed connection list leaves the view empty and says nothing", async () => {
    const s = setup();
    const opening = s.db.open("shop");
    await s.native.fail("dbConnections", "daemon unreachable: Connection refused");
    await opening;
    expect([s.db.loaded, s.db.connections, s.toasts]).toEqual([true, [], []]);
  });

  it("a failed table list shows its text unchanged", async () => {
    const s = setup();
    const opening = s.db.open(null);
    await s.native.answer("dbConnections", [conn("shop")]);
    await s.native.fail("dbTables", "unknown connection shop");
    await opening;
    expect(s.db.error).toBe("unknown connection shop");
  });
});

describe("choosing and running", () => {
  it("a table fills the editor, lists its columns, then runs its query", async () => {
    const s = await withUsers();
    expect(s.db.sql).toBe("select * from users limit 500");
    expect(s.db.result?.rows).toHaveLength(2);
    expect(s.db.editable).toBe(true);
    const picking = s.db.chooseTable("my table");
    expect(s.native.calls).toEqual([["dbColumns", "shop", "my table"]]);
    await s.native.fail("dbColumns", "no such table");
    expect(s.native.calls.at(-1)).toEqual([
      "dbQuery",
      "shop",
      'select * from "my table" limit 500',
    ]);
    await s.native.fail("dbQuery", 'near "table": syntax error');
    await picking;
    expect([s.db.error, s.db.result, s.db.running]).toEqual([
      'near "table": syntax error',
      null,
      false,
    ]);
  });

  it("runs the trimmed text, and nothing for blank text or without a connection", async () => {
    const s = await withUsers();
    s.db.sql = "  \n select 1;\n ";
    void s.db.run();
    expect(s.native.calls).toEqual([["dbQuery", "shop", "select 1;"]]);
    expect(s.db.running).toBe(true);
    s.db.sql = " \n\t";
    await s.db.run();
    expect(s.native.calls).toHaveLength(1);
    await setup().db.run();
  });

  it("a hand-written query on another table gives a grid that is not editable", async () => {
    const s = await withUsers();
    s.db.sql = "select id, name from products";
    void s.db.run();
    await s.native.answer("dbQuery", rows(["id", "name"], [["1", "chair"]]));
    expect(s.db.editable).toBe(false);
    s.db.openCell(0, 1);
    expect(s.db.editing).toBeNull();
  });

  it("running keeps schema mode; an error shows at once", async () => {
    const s = await withUsers();
    void s.db.showSchema();
    await s.native.answer("dbColumns", [col("id", "PRI")]);
    await s.native.answer("dbIndexes", []);
    await s.native.answer("dbForeignKeys", []);
    void s.db.run();
    await s.native.fail("dbQuery", "boom");
    expect([s.db.mode, s.db.error]).toEqual(["schema", "boom"]);
  });
});

describe("late replies are dropped", () => {
  it("tables of a connection no longer chosen", async () => {
    const s = setup();
    const opening = s.db.open(null);
    await s.native.answer("dbConnections", [conn("a"), conn("b")]);
    void s.db.chooseConnection(conn("b"));
    await s.native.answer("dbTables", ["b1"], (a) => a[0] === "b");
    await s.native.answer("dbTables", ["a1"], (a) => a[0] === "a");
    await opening;
    expect(s.db.tables).toEqual(["b1"]);
    expect(s.db.listing).toBeNull();
  });

  it("columns of another table, which would give the edit the wrong key", async () => {
    const s = await withUsers();
    void s.db.chooseTable("orders");
    void s.db.chooseTable("users");
    // users' columns answer first, then the late ones for orders
    await s.native.answer("dbColumns", [col("id", "PRI"), col("name")], (a) => a[1] === "users");
    await s.native.answer("dbColumns", [col("order_no", "PRI")], (a) => a[1] === "orders");
    expect(s.db.primaryKey).toEqual(["id"]);
    // the abandoned choice of orders runs nothing
    expect(s.native.calls.filter((c) => c[0] === "dbQuery")).toEqual([
      ["dbQuery", "shop", tableQuery("sqlite", "users")],
    ]);
  });

  it("an earlier run's result after a later one", async () => {
    const s = await withUsers();
    s.db.sql = "select 1";
    void s.db.run();
    s.db.sql = "select 2";
    void s.db.run();
    await s.native.answer("dbQuery", rows(["2"], [["2"]]), (a) => a[1] === "select 2");
    expect(s.db.running).toBe(false);
    await s.native.answer("dbQuery", rows(["1"], [["1"]]), (a) => a[1] === "select 1");
    expect(s.db.result?.columns).toEqual(["2"]);
  });

  it("a query result once another table or connection is chosen", async () => {
    const s = await withUsers();
    s.db.sql = "select * from users";
    void s.db.run();
    void s.db.chooseTable("orders");
    await s.native.answer("dbQuery", rows(["id"], [["7"]]));
    expect(s.db.result?.rows).toEqual([
      ["1", "ann", null],
      ["2", "bob", "x"],
    ]);
    void s.db.run();
    void s.db.chooseConnection(conn("blog"));
    await s.native.answer("dbQuery", rows(["id"], [["8"]]));
    expect([s.db.result, s.db.running]).toEqual([null, false]);
  });

  it("schema answers for a table no longer chosen", async () => {
    const s = await withUsers();
    void s.db.showSchema();
    void s.db.chooseTable("orders");
    await s.native.answer("dbColumns", [col("stale", "PRI")], (a) => a[1] === "users");
    expect(s.db.columns).toEqual([]);
    expect(s.native.pending.map((p) => p.method)).toEqual(["dbColumns"]);
  });
});

describe("schema", () => {
  it("asks columns, then indexes, then foreign keys, each after the previous", async () => {
    const s = await withUsers();
    void s.db.showSchema();
    expect(s.db.mode).toBe("schema");
    expect(s.native.calls).toEqual([["dbColumns", "shop", "users"]]);
    await s.native.answer("dbColumns", [col("id", "PRI"), col("team_id")]);
    expect(s.native.calls.at(-1)).toEqual(["dbIndexes", "shop", "users"]);
    await s.native.answer("dbIndexes", [{ name: "PRIMARY", unique: true, columns: ["id"] }]);
    expect(s.native.calls.at(-1)).toEqual(["dbForeignKeys", "shop"]);
    const fk = (table: string) => ({
      table,
      column: "team_id",
      ref_table: "teams",
      ref_column: "id",
    });
    await s.native.answer("dbForeignKeys", [fk("orders"), fk("users")]);
    expect(s.db.foreignKeys).toEqual([fk("users")]);
    expect(s.db.schemaBusy).toBe(false);
  });

  it("the first failure shows and skips the rest", async () => {
    const s = await withUsers();
    void s.db.showSchema();
    await s.native.answer("dbColumns", [col("id", "PRI")]);
    await s.native.fail("dbIndexes", "permission denied");
    expect(s.db.error).toBe("permission denied");
    expect(s.native.pending).toEqual([]);
  });
});

describe("cell editing", () => {
  it("Enter then blur writes once, with the key pairs, and updates the grid in place", async () => {
    const s = await withUsers([col("name"), col("id", "PRI")]);
    s.db.openCell(1, 2);
    expect(s.db.editText).toBe("x");
    s.db.editText = "new note";
    void s.db.saveEdit(); // Enter
    void s.db.saveEdit(); // the blur that follows
    expect(s.native.calls).toEqual([
      ["dbUpdateCell", "shop", "users", "note", "new note", [["id", "2"]]],
    ]);
    await s.native.answer("dbUpdateCell", 1);
    expect(s.db.result?.rows[1]).toEqual(["2", "bob", "new note"]);
    expect(s.toasts).toEqual(["Updated note"]);
    // the one thing read again: the table, for what the server stored
    expect(s.native.calls).toEqual([
      ["dbUpdateCell", "shop", "users", "note", "new note", [["id", "2"]]],
      ["dbQuery", "shop", tableQuery("sqlite", "users")],
    ]);
  });

  // After a write the cell shows what the server stored, found in the table
  // read again by the row's key after the write; the text sent stays when
  // that read fails or finds no single row.
  const users = (...data: (string | null)[][]) => rows(["id", "name", "note"], data);
  const readBacks: [string, number, string, QueryResult | string, (string | null)[]][] = [
    [
      "the stored form",
      2,
      "1.239",
      users(["2", "bob", "1.24"], ["1", "ann", null]),
      ["2", "bob", "1.24"],
    ],
    [
      "a key column, read by its new value",
      0,
      "3",
      users(["2", "zed", "z"], ["3", "bob", "y"]),
      ["3", "bob", "x"],
    ],
    ["a failed read", 2, "1.239", "connection lost", ["2", "bob", "1.239"]],
    ["the row gone", 2, "1.239", users(["1", "ann", null]), ["2", "bob", "1.239"]],
    [
      "the key in two rows",
      2,
      "1.239",
      users(["2", "bob", "a"], ["2", "bob", "b"]),
      ["2", "bob", "1.239"],
    ],
  ];
  it.each(readBacks)("shows %s", async (_, col_, text, read, shown) => {
    const s = await withUsers();
    s.db.openCell(1, col_);
    s.db.editText = text;
    void s.db.saveEdit();
    await s.native.answer("dbUpdateCell", 1);
    expect(s.db.result?.rows[1]?.[col_]).toBe(text);
    if (typeof read === "string") await s.native.fail("dbQuery", read);
    else await s.native.answer("dbQuery", read);
    expect(s.db.result?.rows[1]).toEqual(shown);
    expect(s.toasts).toEqual([`Updated ${["id", "name", "note"][col_]}`]);
  });

  // A key of two columns: the stored value is the one of the row that has
  // both key values; rows that share one of them are other rows.
  const compositeReadBacks: [string, (string | null)[][], (string | null)[]][] = [
    [
      "the row with both key values",
      [
        ["2", "ann", "other"],
        ["3", "bob", "other"],
        ["2", "bob", "1.24"],
      ],
      ["2", "bob", "1.24"],
    ],
    [
      "no row with both, one with each",
      [
        ["2", "ann", "other"],
        ["3", "bob", "other"],
      ],
      ["2", "bob", "1.239"],
    ],
    ["no row with both, one with the first", [["2", "ann", "other"]], ["2", "bob", "1.239"]],
    ["no row with both, one with the second", [["3", "bob", "other"]], ["2", "bob", "1.239"]],
  ];
  it.each(compositeReadBacks)("by a composite key, shows %s", async (_, read, shown) => {
    const s = await withUsers([col("id", "PRI"), col("name", "PRI")]);
    s.db.openCell(1, 2);
    s.db.editText = "1.239";
    void s.db.saveEdit();
    expect(s.native.calls).toEqual([
      [
        "dbUpdateCell",
        "shop",
        "users",
        "note",
        "1.239",
        [
          ["id", "2"],
          ["name", "bob"],
        ],
      ],
    ]);
    await s.native.answer("dbUpdateCell", 1);
    await s.native.answer("dbQuery", rows(["id", "name", "note"], read));
    expect(s.db.result?.rows[1]).toEqual(shown);
  });

  it("a value's CR LF line breaks are given back; a lone CR opens no editor", async () => {
    const s = await withUsers(undefined, [
      ["1", "a\r\nb", "c\rd"],
      ["2", "bob", "e\r\nf\ng"],
    ]);
    s.db.openCell(0, 1);
    expect(s.db.editText).toBe("a\nb");
    s.db.editText = "a\nb\nc";
    void s.db.saveEdit();
    expect(s.native.calls).toEqual([
      ["dbUpdateCell", "shop", "users", "name", "a\r\nb\r\nc", [["id", "1"]]],
    ]);
    // opened and left unchanged: nothing is written
    s.db.openCell(0, 1);
    void s.db.saveEdit();
    for (const [row, col, column] of [
      [0, 2, "note"],
      [1, 2, "note"],
    ] as const) {
      s.db.openCell(row, col);
      expect(s.db.editing).toBeNull();
      expect(s.toasts.at(-1)).toBe(
        `This cell cannot be edited here: ${column} holds a carriage return the editor would not keep`,
      );
    }
    expect(s.native.calls).toHaveLength(1);
  });

  it("a read overtaken by another run is dropped", async () => {
    const s = await withUsers();
    s.db.openCell(1, 2);
    s.db.editText = "typed";
    void s.db.saveEdit();
    await s.native.answer("dbUpdateCell", 1);
    s.db.sql = "select 1";
    void s.db.run();
    await s.native.answer("dbQuery", rows(["x"], [["1"]]), (args) => args[1] === "select 1");
    await s.native.answer("dbQuery", rows(["id", "name", "note"], [["2", "bob", "stored"]]));
    expect(s.db.result?.rows).toEqual([["1"]]);
  });

  it("a composite key is sent in key order", async () => {
    const s = await withUsers([col("name", "PRI"), col("id", "PRI")]);
    s.db.openCell(0, 2);
    s.db.editText = "n";
    void s.db.saveEdit();
    expect(s.native.calls[0]?.[5]).toEqual([
      ["name", "ann"],
      ["id", "1"],
    ]);
  });

  const untouched: [string, (db: DatabaseBrowser) => void][] = [
    ["Escape then blur", (db) => db.cancelEdit()],
    ["a NULL cell left empty", () => {}],
  ];
  it.each(untouched)("%s writes nothing", async (_, act) => {
    const s = await withUsers();
    s.db.openCell(0, 2);
    expect(s.db.editText).toBe("");
    act(s.db);
    await s.db.saveEdit();
    expect(s.native.calls).toEqual([]);
    expect(s.db.result?.rows[0]?.[2]).toBeNull();
    expect(s.db.editing).toBeNull();
  });

  it("a write that changed no row keeps the old value and says so", async () => {
    const s = await withUsers();
    s.db.openCell(0, 1);
    s.db.editText = "zed";
    void s.db.saveEdit();
    await s.native.answer("dbUpdateCell", 0);
    expect(s.db.result?.rows[0]?.[1]).toBe("ann");
    expect(s.toasts).toEqual(["No row changed — name was not written"]);
  });

  it("a row whose key did not arrive as text opens no editor and says why", async () => {
    const s = await withUsers(undefined, [
      ["\uFFFD\u0001", "ann", null],
      ["2", "bob", "x"],
    ]);
    s.db.openCell(0, 1);
    expect(s.db.editing).toBeNull();
    expect(s.toasts).toEqual([
      "This row cannot be edited: its key id holds bytes that are not text",
    ]);
    await s.db.saveEdit();
    s.db.openCell(1, 1);
    expect(s.db.editing).toEqual({ row: 1, col: 1 });
    expect(s.native.calls).toEqual([]);
  });

  it("a PostgreSQL table named with capitals is read and written as itself", async () => {
    const s = setup();
    const opening = s.db.open(null);
    await s.native.answer("dbConnections", [conn("lab", false, "postgres")]);
    await s.native.answer("dbTables", ["stocks", "Stocks"]);
    await opening;
    const picking = s.db.chooseTable("Stocks");
    await s.native.answer("dbColumns", [col("id", "PRI"), col("price")]);
    expect(s.native.calls.at(-1)).toEqual(["dbQuery", "lab", 'select * from "Stocks" limit 500']);
    await s.native.answer("dbQuery", rows(["id", "price"], [["7", "10"]]));
    await picking;
    expect(s.db.editable).toBe(true);
    s.db.openCell(0, 1);
    s.db.editText = "11";
    void s.db.saveEdit();
    expect(s.native.calls.at(-1)).toEqual([
      "dbUpdateCell",
      "lab",
      "Stocks",
      "price",
      "11",
      [["id", "7"]],
    ]);
    await s.native.answer("dbUpdateCell", 1);
    expect([s.db.result?.rows[0], s.toasts]).toEqual([["7", "11"], ["Updated price"]]);
  });

  it("a failed write keeps the old value and toasts the error", async () => {
    const s = await withUsers();
    s.db.openCell(0, 1);
    s.db.editText = "zed";
    void s.db.saveEdit();
    await s.native.fail("dbUpdateCell", "attempt to write a readonly database");
    expect(s.db.result?.rows[0]?.[1]).toBe("ann");
    expect(s.toasts).toEqual(["attempt to write a readonly database"]);
  });

  const refused: [string, () => Promise<ReturnType<typeof setup>>][] = [
    [
      "production key",
      async () => {
        const s = setup();
        const opening = s.db.open(null);
        await s.native.answer("dbConnections", [conn("shop"), conn("shop", true)]);
        await s.native.answer("dbTables", ["users"]);
        await opening;
        const picking = s.db.chooseTable("users");
        await s.native.answer("dbColumns", [col("id", "PRI")]);
        await s.native.answer("dbQuery", rows(["id"], [["1"]]));
        await picking;
        return s;
      },
    ],
    ["no primary key", () => withUsers([col("id", "UNI"), col("name")])],
  ];
  it.each(refused)("%s: no editor opens", async (_, make) => {
    const s = await make();
    s.db.openCell(0, 0);
    expect(s.db.editing).toBeNull();
  });

  it("an editor left open while another table is picked writes nothing", async () => {
    const s = await withUsers();
    s.db.openCell(0, 1);
    s.db.editText = "changed";
    void s.db.chooseTable("orders");
    await s.db.saveEdit();
    expect(s.native.calls).toEqual([["dbColumns", "shop", "orders"]]);
  });

  it("a write answered after another query leaves the new grid as that query gave it", async () => {
    const s = await withUsers();
    s.db.openCell(0, 1);
    s.db.editText = "zed";
    void s.db.saveEdit();
    s.db.sql = "select * from users order by id desc";
    void s.db.run();
    const reordered = [
      ["2", "bob", "x"],
      ["1", "ann", null],
    ];
    await s.native.answer("dbQuery", rows(["id", "name", "note"], reordered));
    await s.native.answer("dbUpdateCell", 1);
    expect(s.db.result?.rows).toEqual(reordered);
    expect(s.toasts).toEqual(["Updated name"]);
  });
});
