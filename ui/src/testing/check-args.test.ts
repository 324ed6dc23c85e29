import { describe, expect, it } from "vitest";
import { COMMAND_ARGS } from "../lib/contract";
import { checkArgs } from "./check-args";

describe("the stand-ins' argument check", () => {
  // command, arguments → the start of the refusal, or null
  const cases: [string, Record<string, unknown>, string | null][] = [
    ["secure_site", { name: "shop", enable: true }, null],
    ["secure_site", { name: "shop" }, "invalid args `enable` for command `secure_site`: command"],
    ["secure_site", { name: "shop", enable: "yes" }, "invalid args `enable`"],
    ["tunnel_start", { site: "shop" }, null],
    ["tunnel_start", { site: "shop", subdomain: null, basicAuth: null }, null],
    ["tunnel_start", { site: "shop", basic_auth: "u:p" }, "invalid args `basic_auth`"],
    ["service_set_port", { key: "redis", port: 65536 }, "invalid args `port`"],
    [
      "service_set_port",
      { key: "redis", port: 5432.5 },
      "invalid args `port` for command `service_set_port`: invalid type: floating point `5432.5`, expected u16",
    ],
    ["log_entries", { path: "/x", limit: -1 }, "invalid args `limit`"],
    ["db_update_cell", { key: "k", table: "t", column: "c", pk: [["id", "1"]] }, null],
    ["db_update_cell", { key: "k", table: "t", column: "c", pk: [["id", 1]] }, "invalid args `pk`"],
    ["plugin:app|version", { anything: 1 }, null],
  ];
  it.each(cases)("%s %j", (cmd, args, refusal) => {
    const text = checkArgs(COMMAND_ARGS, cmd, args);
    if (refusal === null) expect(text).toBeNull();
    else expect(text).toMatch(new RegExp(`^${refusal.replace(/[`$()[\]]/g, "\\$&")}`));
  });
});
