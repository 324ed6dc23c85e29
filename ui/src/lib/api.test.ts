import { describe, expect, it } from "vitest";
import { fakeNative } from "../testing/fake-invoke";
import { API_TABLE, makeApi } from "./api";
import { COMMAND_ARGS, type ArgKind } from "./contract";

/** A value of each argument kind, told apart by `i`. */
const sample: Record<ArgKind, (i: number) => unknown> = {
  text: (i) => `text-${i}`,
  "text?": (i) => `optional-${i}`,
  bool: (i) => i % 2 === 0,
  u16: (i) => 100 + i,
  u64: (i) => 1000 + i,
  count: (i) => 200 + i,
  texts: (i) => [`t-${i}`],
  pairs: (i) => [[`c-${i}`, null]],
  settings_patch: (i) => ({ tld: `tld-${i}` }),
  db_endpoint: (i) => ({ kind: `sqlite-${i}` }),
};

describe("api", () => {
  it("has one method per command, each name once", () => {
    expect(API_TABLE).toHaveLength(74);
    expect(new Set(API_TABLE.map((row) => row[0])).size).toBe(74);
    expect(new Set(API_TABLE.map((row) => row[1])).size).toBe(74);
    const commands = API_TABLE.map((row) => row[1]);
    expect(commands).not.toContain("db_insert_row");
    for (const row of API_TABLE) expect(row[1]).toMatch(/^[a-z_]+$/);
  });

  it("maps every method's parameters, in order, onto its keys", async () => {
    const native = fakeNative(Object.fromEntries(API_TABLE.map((row) => [row[1], "ok"])));
    const api = makeApi(native.invoke) as unknown as Record<string, (...a: unknown[]) => unknown>;
    for (const [method, command, keys] of API_TABLE) {
      const values = COMMAND_ARGS[command].map(([, kind], i) => sample[kind](i));
      await api[method](...values);
      const call = native.calls.at(-1)!;
      expect(call.cmd).toBe(command);
      expect(Object.keys(call.args)).toEqual(keys.map((k: string) => k.replace("?", "")));
      expect(Object.values(call.args)).toEqual(values);
    }
  });

  // Argument objects as the native side receives them, for the calls whose
  // spelling or optional values matter.
  const cases: { call: (api: ReturnType<typeof makeApi>) => Promise<unknown>; sent: string }[] = [
    {
      call: (api) => api.createSite("shop", "~/Code", "static", null, true),
      sent: '{"cmd":"create_site","args":{"name":"shop","parent":"~/Code","kind":"static","php":null,"initGit":true}}',
    },
    {
      call: (api) => api.tunnelStart("shop", null, null),
      sent: '{"cmd":"tunnel_start","args":{"site":"shop","subdomain":null,"basicAuth":null}}',
    },
    {
      call: (api) => (api.phpInstall as (v: string) => Promise<unknown>)("8.4"),
      sent: '{"cmd":"php_install","args":{"version":"8.4","variant":null}}',
    },
    {
      call: (api) => (api.link as (p: string) => Promise<unknown>)("/p"),
      sent: '{"cmd":"link_dir","args":{"path":"/p"}}',
    },
    {
      call: (api) => api.setNode("shop", null),
      sent: '{"cmd":"site_node","args":{"name":"shop","version":null}}',
    },
    {
      call: (api) => api.dbUpdateCell("k", "t", "c", null, [["id", "1"]]),
      sent: '{"cmd":"db_update_cell","args":{"key":"k","table":"t","column":"c","value":null,"pk":[["id","1"]]}}',
    },
  ];
  it.each(cases)("sends $sent", async ({ call, sent }) => {
    const posted: string[] = [];
    const { makeInvoke } = await import("./transport");
    const invoke = makeInvoke(() => ({
      postMessage: async (text: string) => {
        posted.push(text);
        return '{"ok":true,"value":null}';
      },
    }));
    expect(await call(makeApi(invoke))).toBeNull();
    expect(posted).toEqual([sent]);
  });
});
