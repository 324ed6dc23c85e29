import { describe, expect, it } from "vitest";
import {
  DB_KINDS,
  dbgpPort,
  endpointDefaults,
  portArgument,
  SOURCE_KINDS,
  specArgument,
  switchKind,
  TARGET_KINDS,
  xdebugToast,
  type DbKind,
} from "./tools";

describe("endpoint defaults", () => {
  it.each([
    ["mysql", 3306, "root"],
    ["sivrosql", 3307, "root"],
    ["postgres", 5432, "pelto"],
    ["sqlite", 3306, "root"],
  ] as const)("%s: port %i, user %s", (kind, port, user) => {
    expect(endpointDefaults(kind)).toEqual({
      kind,
      host: "127.0.0.1",
      port,
      user,
      password: "",
      database: "",
      path: "",
    });
  });

  it("labels the kinds and orders each select's options", () => {
    const label = (k: DbKind) => DB_KINDS.find((d) => d.value === k)!.label;
    expect(SOURCE_KINDS.map(label)).toEqual(["MySQL", "SivroSQL", "PostgreSQL", "SQLite"]);
    expect(TARGET_KINDS.map(label)).toEqual(["SQLite", "MySQL", "SivroSQL", "PostgreSQL"]);
  });
});

describe("switching kind", () => {
  const typed = {
    kind: "mysql",
    host: "db.internal",
    port: 3390,
    user: "admin",
    password: "s3cret",
    database: "shop",
    path: "/tmp/shop.sqlite",
  };

  it.each([
    ["postgres", 5432, "pelto"],
    ["sivrosql", 3307, "root"],
    ["sqlite", 3306, "root"],
    ["mysql", 3306, "root"],
  ] as const)("to %s resets host, port, user and keeps what was typed", (kind, port, user) => {
    expect(switchKind(typed, kind)).toEqual({
      kind,
      host: "127.0.0.1",
      port,
      user,
      password: "s3cret",
      database: "shop",
      path: "/tmp/shop.sqlite",
    });
  });

  it("to SQLite and back keeps the path typed meanwhile", () => {
    let e = switchKind(endpointDefaults("postgres"), "sqlite");
    e = { ...e, path: "/Users/you/app.sqlite", host: "ignored" };
    e = switchKind(e, "postgres");
    expect(e).toMatchObject({ host: "127.0.0.1", port: 5432, user: "pelto" });
    expect(e.path).toBe("/Users/you/app.sqlite");
  });
});

describe("arguments", () => {
  it("copies all seven members in order, SQLite's host, port and user included", () => {
    const e = { ...endpointDefaults("sqlite"), path: "/x.sqlite", extra: 1 };
    const arg = specArgument(e);
    expect(Object.keys(arg)).toEqual([
      "kind",
      "host",
      "port",
      "user",
      "password",
      "database",
      "path",
    ]);
    expect(arg).toEqual({ ...endpointDefaults("sqlite"), path: "/x.sqlite" });
    expect(arg).not.toBe(e);
  });

  it.each([
    [3306, 3306],
    [null, null],
    [undefined, null],
    [Number.NaN, null],
    [0, 0],
  ])("port field %s is sent as %s", (value, sent) => {
    expect(portArgument(value)).toBe(sent);
  });
});

describe("xdebug texts", () => {
  it("names the status's port, or 9003 without one", () => {
    expect(dbgpPort(null)).toBe(9003);
    expect(dbgpPort({ port: 9010 })).toBe(9010);
    expect(xdebugToast(true)).toBe("Xdebug enabled");
    expect(xdebugToast(false)).toBe("Xdebug disabled");
  });
});
