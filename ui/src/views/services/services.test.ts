import { describe, expect, it } from "vitest";
import {
  chevron,
  chipPort,
  detailLines,
  dotOf,
  groupByCategory,
  portToSend,
  rowButtons,
  subline,
} from "./services";
import type { ServiceStatus } from "../../lib/types";

function service(key: string, extra: Partial<ServiceStatus> = {}): ServiceStatus {
  return {
    key,
    name: key,
    category: "Databases",
    installed: true,
    running: false,
    port: 3306,
    version: "11.4.2",
    host: "127.0.0.1",
    username: null,
    socket: null,
    uri: `${key}://127.0.0.1:3306`,
    on_demand: false,
    ...extra,
  };
}

describe("groups", () => {
  it("keep the first occurrence of each category and list order inside it", () => {
    const list = [
      service("mysql"),
      service("redis", { category: "Caches" }),
      service("postgres"),
      service("mailpit", { category: "Mail" }),
      service("memcached", { category: "Caches" }),
    ];
    expect(groupByCategory(list).map((g) => [g.category, g.rows.map((r) => r.key)])).toEqual([
      ["Databases", ["mysql", "postgres"]],
      ["Caches", ["redis", "memcached"]],
      ["Mail", ["mailpit"]],
    ]);
    expect(groupByCategory([])).toEqual([]);
  });
});

describe("rows", () => {
  it.each([
    // installed, running, dot, subline, buttons
    [false, false, "off", "11.4.2", ["Install"]],
    [true, false, "installed", "11.4.2 · Port 3306", ["Start"]],
    [true, true, "running", "11.4.2 · Port 3306", ["Restart", "Stop"]],
  ])("installed %s running %s", (installed, running, dot, line, buttons) => {
    const row = service("mysql", { installed, running });
    expect(dotOf(row)).toBe(dot);
    expect(subline(row)).toBe(line);
    expect(rowButtons(row).map((b) => b.label)).toEqual(buttons);
  });

  it("only Install changes its text while busy; Install and Start are primary", () => {
    const off = rowButtons(service("a", { installed: false }));
    expect(off).toEqual([
      { verb: "install", label: "Install", busyLabel: "Installing…", primary: true },
    ]);
    for (const b of rowButtons(service("a", { running: true }))) {
      expect(b.busyLabel).toBe(b.label);
      expect(b.primary).toBe(false);
    }
    expect(rowButtons(service("a"))[0]).toMatchObject({ verb: "start", primary: true });
  });

  it("has a chevron only when installed", () => {
    expect(chevron(service("a"), true)).toBe("▾");
    expect(chevron(service("a"), false)).toBe("▸");
    expect(chevron(service("a", { installed: false }), false)).toBe("");
  });

  it.each([
    [{ name: "MySQL", running: true, port: 3306 }, ":3306"],
    [{ name: "MySQL", running: true, port: 0 }, ""],
    [{ name: "MySQL", running: true }, ""],
  ])("chip %j shows %j", (chip, text) => {
    expect(chipPort(chip)).toBe(text);
  });
});

describe("detail lines", () => {
  it.each([
    [{}, ["Connection URI", "Host"]],
    [{ username: "", socket: "" }, ["Connection URI", "Host"]],
    [{ username: "root" }, ["Connection URI", "Host", "Username"]],
    [{ socket: "/tmp/mysql.sock" }, ["Connection URI", "Host", "Socket"]],
    [{ username: "root", socket: "/tmp/s" }, ["Connection URI", "Host", "Username", "Socket"]],
  ])("%j gives %j", (extra, labels) => {
    expect(detailLines(service("mysql", extra)).map((l) => l.label)).toEqual(labels);
  });

  it("carries the values unchanged", () => {
    const row = service("mysql", {
      uri: "mysql://root@127.0.0.1:3307/<b>",
      host: "127.0.0.1",
      username: "root",
    });
    expect(detailLines(row).map((l) => l.value)).toEqual([
      "mysql://root@127.0.0.1:3307/<b>",
      "127.0.0.1",
      "root",
    ]);
  });
});

describe("port check", () => {
  it.each([
    [null, null],
    [undefined, null],
    [Number.NaN, null],
    [0, null],
    [-1, null],
    [65536, null],
    [70000, null],
    [1, 1],
    [3307, 3307],
    [65535, 65535],
    // only the range is checked; the command refuses a fraction itself
    [3306.5, 3306.5],
  ])("%s → %s", (typed, sent) => {
    expect(portToSend(typed)).toBe(sent);
  });
});
