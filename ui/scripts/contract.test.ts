// @vitest-environment node
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
// @ts-expect-error plain script without type declarations
import { contractText, generateContract, OUTPUT, ROOT } from "./contract.mjs";
import { API_TABLE } from "../src/lib/api";

describe("the page–native contract", () => {
  it("src/lib/contract.ts says what the native tables say (else run `npm run contract`)", async () => {
    expect(readFileSync(OUTPUT, "utf8")).toBe(await generateContract());
  }, 30_000);

  it("the api has a method for every command but db_insert_row", () => {
    const generated = contractText() as string;
    const commands = [...generated.matchAll(/^ {2}(\w+): \[/gm)].map((m) => m[1]);
    const listed = new Set(commands.slice(0, commands.length / 2)); // COMMAND_ARGS, then CommandParams
    expect(new Set(API_TABLE.map((row) => row[1]))).toEqual(
      new Set([...listed].filter((c) => c !== "db_insert_row")),
    );
  });
});

describe("the contract generator", () => {
  let work = "";
  afterEach(() => {
    if (work) rmSync(work, { recursive: true, force: true });
    work = "";
  });

  /** A copy of the native sources with one file's text changed. */
  function tree(file: string, from: string | RegExp, to: string): string {
    work = mkdtempSync(join(tmpdir(), "pelto-contract-"));
    cpSync(join(ROOT, "src"), join(work, "src"), { recursive: true });
    const path = join(work, file);
    const text = readFileSync(path, "utf8");
    const changed = text.replace(from, to);
    expect(changed).not.toBe(text);
    writeFileSync(path, changed);
    return work;
  }

  // A change in the native tables → what the generated contract says or why it stops.
  const cases: { name: string; file: string; from: string | RegExp; to: string; says: string }[] = [
    {
      name: "a renamed argument key",
      file: "src/commands/command_table.cc",
      from: 'Arg<Bool, "initGit">',
      to: 'Arg<Bool, "init_git">',
      says: '["php", "text?"], ["init_git", "bool"]],',
    },
    {
      name: "a renamed shared key",
      file: "src/commands/command_table.cc",
      from: 'using Enable = Arg<Bool, "enable">;',
      to: 'using Enable = Arg<Bool, "enabled">;',
      says: 'secure_site: [["name", "text"], ["enabled", "bool"]],',
    },
    {
      name: "a renamed record field",
      file: "src/ipc/records/site.h",
      from: 'required("hostname", &S::hostname)',
      to: 'required("host_name", &S::hostname)',
      says: "export interface SiteStatus { name: string; host_name: string;",
    },
    {
      name: "an unknown argument type",
      file: "src/commands/command_table.cc",
      from: 'Arg<Bool, "initGit">',
      to: 'Arg<Flag, "initGit">',
      says: "create_site: argument type Flag of initGit is not known",
    },
    {
      name: "a local command without a listed result",
      file: "src/commands/command_table.cc",
      from: 'task<NoArgs, PhpList>("php_list")',
      to: 'task<NoArgs, PhpList>("php_list_all")',
      says: "php_list_all: list its result in LOCAL_RESULTS",
    },
    {
      name: "a local command that comes to ask the daemon",
      file: "src/commands/local_commands.cc",
      from: "auto job = [paths = std::move(paths)]",
      to: "(void)co_await ipc::daemon_call(ipc::Request(ipc::cmd::Status{}));\n  auto job = [paths = std::move(paths)]",
      says: '"db_convert","site_activity","db_connections"]',
    },
    {
      name: "a renamed key of the message dialog",
      file: "src/shell/shell_calls.cc",
      from: '(cmd, args, "buttons", buttons)',
      to: '(cmd, args, "choices", buttons)',
      says: '["kind", "text?"], ["choices", "text?"]],',
    },
  ];
  it.each(cases)("$name", ({ file, from, to, says }) => {
    const root = tree(file, from, to);
    let text: string;
    try {
      text = (contractText(root) as string).replace(/\s+/g, " ");
    } catch (error) {
      text = String(error);
    }
    expect(text).toContain(says);
  });
});
