#!/usr/bin/env node
// The page–native contract, generated from the native side's own tables:
// the commands and their argument keys from src/commands/command_table.cc,
// the reply records from the record tables (src/ipc/records/*.h, the
// response variants of src/ipc/response.h), the records the command
// layer writes itself from their structs, which commands reach the daemon,
// and the keys of the desktop shell's own calls from
// src/shell/shell_call_table.cc and their readers. Writes src/lib/contract.ts; the
// test beside this script fails while that file differs from what the
// tables say.
//
//   npm run contract
import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const HERE = dirname(fileURLToPath(import.meta.url));
export const ROOT = resolve(HERE, "../..");
export const OUTPUT = resolve(HERE, "../src/lib/contract.ts");

/** Argument types of the command table → the kind the page checks and the parameter type. */
const ARG_KINDS = {
  Text: ["text", "string"],
  OptionalText: ["text?", "string | null"],
  Bool: ["bool", "boolean"],
  U16: ["u16", "number"],
  U64: ["u64", "number"],
  Count: ["count", "number"],
  TextList: ["texts", "string[]"],
  PairList: ["pairs", "PairList"],
  SettingsPatchArg: ["settings_patch", "SettingsPatch"],
  DbConnSpecArg: ["db_endpoint", "DbConnSpec"],
};

/**
 * What the commands the command layer answers itself resolve with: their
 * JSON is written by hand, not from a reply record. A new such row fails
 * the generator until it is listed here.
 */
const LOCAL_RESULTS = {
  daemon_running: "boolean",
  start_daemon: "string",
  restart_daemon: "string",
  php_list: "PhpBuildStatus[]",
  site_activity: "Record<string, number>",
  open_url: "null",
  open_path: "null",
  db_connections: "ConnectionInfo[]",
  db_tables: "string[]",
  db_query: "QueryResult",
  db_columns: "ColumnInfo[]",
  db_indexes: "IndexInfo[]",
  db_foreign_keys: "ForeignKey[]",
  db_table_ddl: "string",
  db_update_cell: "number",
  db_delete_row: "number",
  db_insert_row: "number",
};

/** Reply writers that replace the variant's own page form. */
const WRITERS = { WriteReplayResult: "ReplayResult", WriteNull: "null" };

/** Records written by hand, read from their structs: file, struct. */
const STRUCT_RECORDS = [
  ["src/commands/database_registry.h", "ConnectionInfo"],
  ["src/zuvdb/query.h", "QueryResult"],
  ["src/zuvdb/catalog.h", "ColumnInfo"],
  ["src/zuvdb/catalog.h", "IndexInfo"],
  ["src/zuvdb/catalog.h", "ForeignKey"],
];

/** Types the page keeps by hand (lib/records.ts): argument shapes and the PHP builds. */
const PAGE_TYPES = ["PhpBuildStatus", "DbConnSpec", "SettingsPatch", "PairList", "ReplayResult"];

class ContractError extends Error {}
const fail = (text) => {
  throw new ContractError(text);
};

/** Splits `text` at the commas outside <>, (), [] and {}. */
export function splitTopLevel(text) {
  const parts = [];
  let depth = 0;
  let start = 0;
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"' && text[i - 1] !== "\\") quoted = !quoted;
    if (quoted) continue;
    if ("<([{".includes(c)) depth++;
    else if (">)]}".includes(c)) depth--;
    else if (c === "," && depth === 0) {
      parts.push(text.slice(start, i).trim());
      start = i + 1;
    }
  }
  const last = text.slice(start).trim();
  if (last !== "") parts.push(last);
  return parts;
}

/** The text between the `<` at `open` and its matching `>`. */
function angleBody(text, open) {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === "<") depth++;
    else if (text[i] === ">" && --depth === 0) return text.slice(open + 1, i);
  }
  return fail(`unbalanced template arguments at ${text.slice(open, open + 40)}`);
}

const stripComments = (text) => text.replace(/\/\/[^\n]*/g, "").replace(/\/\*[\s\S]*?\*\//g, "");

// ---- the command table ----------------------------------------------------

export function readCommands(source) {
  const text = stripComments(source);
  const aliases = {};
  for (const m of text.matchAll(/using (\w+) = Arg<(\w+), "(\w+)">;/g))
    aliases[m[1]] = [m[2], m[3]];
  const start = text.indexOf("std::to_array<CommandRow>({");
  if (start < 0) fail("command_table.cc: the table kTable was not found");
  const body = text.slice(start + "std::to_array<CommandRow>({".length, text.indexOf("});", start));
  return splitTopLevel(body).map((entry) => {
    const m = /^(\w+)</.exec(entry);
    const name = /\(\s*"([\w]+)"\s*\)$/.exec(entry)?.[1];
    if (!m || !name) fail(`command_table.cc: a row not understood: ${entry}`);
    const params = splitTopLevel(angleBody(entry, m[1].length));
    return { name, runs: m[1], args: readArgs(params[0], aliases, name), params };
  });
}

function readArgs(list, aliases, command) {
  if (list === "NoArgs") return [];
  if (!list.startsWith("Args<")) fail(`${command}: arguments not understood: ${list}`);
  return splitTopLevel(angleBody(list, 4)).map((arg) => {
    const m = /^Arg<(\w+), "(\w+)">$/.exec(arg);
    const [type, key] = m ? [m[1], m[2]] : (aliases[arg] ?? fail(`${command}: argument ${arg}`));
    if (!ARG_KINDS[type]) fail(`${command}: argument type ${type} of ${key} is not known`);
    return { key, type };
  });
}

// ---- which commands reach the daemon ---------------------------------------

/** The body of the function whose definition starts with `head` in `text`, or null. */
function functionBody(text, head) {
  const start = text.indexOf(head);
  if (start < 0) return null;
  const open = text.indexOf("{", start);
  const end = text.indexOf("\n}\n", open);
  return end < 0 ? null : text.slice(open, end + 2);
}

/**
 * The commands answered by the daemon, in table order: the forwarded rows
 * (`data`, `action`) and the command layer's own tasks whose `run` calls the
 * daemon (`commandSources`: the text of src/commands/*.cc). The database
 * rows read their own connections.
 */
export function daemonCommands(commands, commandSources) {
  return commands
    .filter(({ name, runs, params }) => {
      if (runs === "data" || runs === "action") return true;
      if (runs !== "task" && runs !== "synchronous") return false;
      const body =
        functionBody(commandSources, `${params[1]}::run(`) ??
        fail(`${name}: ${params[1]}::run not found in src/commands`);
      return body.includes("daemon_call(");
    })
    .map(({ name }) => name);
}

// ---- the desktop shell's own calls ---------------------------------------------

/** Kinds of the shell calls' readers (`read_arg<commands::…>`) → the kind the page checks. */
const SHELL_ARG_KINDS = { Text: "text", OptionalText: "text?" };

/**
 * The shell's own calls whose arguments are flat keys, each read with
 * `read_arg` or `read_optional` (`readerSources`: the text of src/shell/*.cc):
 * name → [key, kind][]. A call without arguments has none; a call whose
 * reader walks its arguments another way is left out (not checked).
 */
export function readShellCalls(table, readerSources) {
  const calls = {};
  for (const [, reader, name] of table.matchAll(/row<(\w+), \w+>\("([^"]+)"\)/g)) {
    if (reader === "no_arguments") {
      calls[name] = [];
      continue;
    }
    const body =
      functionBody(readerSources, `${reader}(std::string_view cmd`) ??
      fail(`${name}: reader ${reader} not found in src/shell`);
    const inner = body.slice(body.indexOf("{"));
    const reads = [
      ...inner.matchAll(/read_(?:arg|optional)<commands::(\w+)>\(cmd, args, "(\w+)"/g),
    ];
    const uses = inner.match(/\bargs\b/g)?.length ?? 0;
    if (reads.length === 0 || reads.length !== uses) continue;
    calls[name] = reads.map(([, type, key]) => [
      key,
      SHELL_ARG_KINDS[type] ?? fail(`${name}: argument type ${type} of ${key} is not known`),
    ]);
  }
  return calls;
}

// ---- records --------------------------------------------------------------

/** C++ member declarations of every struct in `text`: name → [member, C++ type][]. */
function readStructs(text) {
  const structs = {};
  for (const m of text.matchAll(/struct (\w+) \{\n([\s\S]*?)\n\};/g)) {
    const members = [];
    for (const line of m[2].split("\n")) {
      const mm = /^\s+([\w:<>, ]+?) (\w+)(?: = [^;]*)?;/.exec(line);
      if (mm && !line.includes("operator") && !line.includes("(")) members.push([mm[2], mm[1]]);
    }
    structs[m[1]] = members;
  }
  return structs;
}

function readAliases(text) {
  const aliases = {};
  for (const m of text.matchAll(/using (\w+) = (std::[\w:<>, ]+);/g)) aliases[m[1]] = m[2];
  return aliases;
}

/** Record tables: record name → { fields: [key, member kind, page form, C++ type][] }. */
function readRecordDefs(text, structs) {
  const records = {};
  for (const m of text.matchAll(/struct RecordDef<(\w+)> \{([\s\S]*?)\n\};/g)) {
    const [, struct, body] = m;
    const name = /kName = "(\w+)"/.exec(body)?.[1] ?? struct;
    const members = Object.fromEntries(structs[struct] ?? fail(`record ${struct}: no struct`));
    const fields = [];
    for (const f of body.matchAll(
      /(required|optional|defaulted)(?:<\w+>)?\(\s*"(\w+)",\s*&S::(\w+)(?:,\s*PageForm::(\w+))?\)/g,
    )) {
      const type = members[f[3]] ?? fail(`record ${name}: no member ${f[3]}`);
      fields.push({ key: f[2], kind: f[1], page: f[4] ?? "kAlways", type });
    }
    records[struct] = { name, fields, page: !/kPageForm = false/.test(body) };
  }
  return records;
}

function readEnums(text) {
  const enums = {};
  for (const m of text.matchAll(/struct EnumDef<(\w+)> \{([\s\S]*?)\n\};/g)) {
    const names = /kNames = \{([^}]*)\}/.exec(m[2]) ?? fail(`enum ${m[1]}: no names`);
    enums[m[1]] = [...names[1].matchAll(/"(\w+)"/g)].map((n) => n[1]);
  }
  return enums;
}

/** The reply variants' table (PELTO_RESPONSE_VARIANTS): enumerator → C++ content type. */
function readVariants(text) {
  const table = /#define PELTO_RESPONSE_VARIANTS\(X\)((?:[^\n]*\\\n)*[^\n]*)/.exec(text);
  if (!table) fail("response.h: the reply variants were not found");
  const rows = [...table[1].matchAll(/X\((\w+), "\w+", ([^\n\\]*?)\)\s*(?:\\|$)/gm)];
  if (rows.length === 0) fail("response.h: the reply variants' table has no rows");
  return Object.fromEntries(rows.map(([, id, type]) => [id, type.trim()]));
}

// ---- TypeScript -----------------------------------------------------------

class Writer {
  constructor(records, enums, aliases) {
    this.records = records;
    this.enums = enums;
    this.aliases = aliases;
    this.used = new Map(); // struct → interface text, in the order first reached
  }

  /** The TypeScript type of a C++ type as the page form writes it. */
  type(cpp) {
    cpp = cpp.replace(/\s+/g, " ").trim();
    const inner = (prefix) => cpp.slice(prefix.length, -1).trim();
    if (cpp === "std::string") return "string";
    if (cpp === "bool") return "boolean";
    if (/^(std::u?int\d+_t|json::uint128|int|unsigned)$/.test(cpp)) return "number";
    if (cpp.startsWith("std::vector<")) return `${this.wrap(this.type(inner("std::vector<")))}[]`;
    if (cpp.startsWith("std::optional<")) return `${this.type(inner("std::optional<"))} | null`;
    if (cpp.startsWith("std::pair<")) {
      return `[${splitTopLevel(inner("std::pair<"))
        .map((t) => this.type(t))
        .join(", ")}]`;
    }
    if (this.aliases[cpp]) return this.type(this.aliases[cpp]);
    if (this.enums[cpp]) return this.enumType(cpp);
    if (this.records[cpp]) return this.record(cpp);
    return fail(`no page form known for the C++ type ${cpp}`);
  }

  wrap(ts) {
    return /[|\s]/.test(ts) ? `(${ts})` : ts;
  }

  enumType(name) {
    if (!this.used.has(name)) {
      const names = this.enums[name].map((n) => JSON.stringify(n)).join(" | ");
      this.used.set(name, `export type ${name} = ${names};`);
    }
    return name;
  }

  record(struct) {
    const record = this.records[struct];
    if (!this.used.has(struct)) {
      this.used.set(struct, null);
      const lines = record.fields.map((f) => this.field(f));
      this.used.set(struct, `export interface ${record.name} {\n${lines.join("\n")}\n}`);
    }
    return record.name;
  }

  field({ key, page, type }) {
    const optional = type.startsWith("std::optional<");
    if (page === "kOmitWhenFalse") return `  ${key}?: boolean;`;
    if (page === "kOmitWhenAbsent") {
      return `  ${key}?: ${this.type(optional ? type.slice(14, -1) : type)};`;
    }
    return `  ${key}: ${this.type(type)};`;
  }
}

/** The text of src/lib/contract.ts for the native sources under `root`, formatted. */
export async function generateContract(root = ROOT) {
  const module = await import("prettier");
  const prettier = module.default ?? module;
  const options = await prettier.resolveConfig(OUTPUT);
  return prettier.format(contractText(root), { ...options, filepath: OUTPUT });
}

/** The contract's text, unformatted. */
export function contractText(root = ROOT) {
  const read = (path) => stripComments(readFileSync(join(root, path), "utf8"));
  const recordFiles = readdirSync(join(root, "src/ipc/records"))
    .filter((f) => f.endsWith(".h"))
    .sort()
    .map((f) => read(`src/ipc/records/${f}`));
  const response = read("src/ipc/response.h");
  const recordText = [...recordFiles, response].join("\n");
  const structs = readStructs(recordText);
  const records = readRecordDefs(recordText, structs);
  const enums = readEnums(recordText);
  const aliases = { HeaderPair: "std::pair<std::string, std::string>" };
  for (const [file, struct] of STRUCT_RECORDS) {
    const text = read(file);
    Object.assign(aliases, readAliases(text));
    const members = readStructs(text)[struct] ?? fail(`${file}: no struct ${struct}`);
    records[struct] = {
      name: struct,
      fields: members.map(([key, type]) => ({ key, kind: "required", page: "kAlways", type })),
    };
  }
  const variants = readVariants(response);
  const writer = new Writer(records, enums, aliases);
  const commands = readCommands(read("src/commands/command_table.cc"));
  const sourcesIn = (dir) =>
    readdirSync(join(root, dir))
      .filter((f) => f.endsWith(".cc"))
      .sort()
      .map((f) => read(`${dir}/${f}`))
      .join("\n");
  const daemon = daemonCommands(commands, sourcesIn("src/commands"));
  const shellCalls = readShellCalls(read("src/shell/shell_call_table.cc"), sourcesIn("src/shell"));

  const results = commands.map((command) => {
    const { name, runs, params } = command;
    if (runs === "action") return [name, "string"];
    if (runs === "data") {
      const special = params[3] && (WRITERS[params[3]] ?? fail(`${name}: writer ${params[3]}`));
      const variant = params[2].replace(/^V::/, "");
      const content = variants[variant] ?? fail(`${name}: no reply variant ${variant}`);
      return [name, special ?? writer.type(content)];
    }
    return [name, LOCAL_RESULTS[name] ?? fail(`${name}: list its result in LOCAL_RESULTS`)];
  });
  for (const struct of STRUCT_RECORDS.map((r) => r[1])) writer.record(struct);

  const out = [
    "// Generated by scripts/contract.mjs (`npm run contract`) from the native",
    "// side's tables: src/commands/command_table.cc, src/ipc/records/*.h,",
    "// src/ipc/response.h, the structs of the records the command layer",
    "// writes itself and the shell's call table. Do not edit; a test fails",
    "// while this file differs from what those tables say.",
    `import type { ${[...PAGE_TYPES].sort().join(", ")} } from "./records";`,
    "",
    ...[...writer.used.entries()]
      .sort(([a], [b]) => (a < b ? -1 : 1))
      .flatMap(([, text]) => [text, ""]),
    "/** How the native side reads an argument. */",
    "export type ArgKind =",
    ...Object.values(ARG_KINDS).map(([kind]) => `  | ${JSON.stringify(kind)}`),
    ";",
    "",
    "/** Every command the page may call: its argument keys, in the order they are read. */",
    "export const COMMAND_ARGS = {",
    ...commands.map(
      ({ name, args }) =>
        `  ${name}: [${args.map((a) => `[${JSON.stringify(a.key)}, ${JSON.stringify(ARG_KINDS[a.type][0])}]`).join(", ")}],`,
    ),
    "} as const satisfies Record<string, readonly (readonly [string, ArgKind])[]>;",
    "",
    "export type CommandName = keyof typeof COMMAND_ARGS;",
    "",
    "/** The commands the daemon answers: while it is stopped they fail. */",
    `export const DAEMON_COMMANDS: readonly CommandName[] = ${JSON.stringify(daemon)};`,
    "",
    "/** The desktop shell's own calls whose arguments are flat keys: the keys, as the shell reads them. */",
    "export const SHELL_CALL_ARGS = {",
    ...Object.entries(shellCalls).map(
      ([name, args]) =>
        `  ${JSON.stringify(name)}: [${args.map(([key, kind]) => `[${JSON.stringify(key)}, ${JSON.stringify(kind)}]`).join(", ")}],`,
    ),
    "} as const satisfies Record<string, readonly (readonly [string, ArgKind])[]>;",
    "",
    "/** Each command's arguments as positional parameters; a text that may be null may be left out. */",
    "export interface CommandParams {",
    ...commands.map(({ name, args }) => {
      const list = args.map((a, i) => {
        const [, ts] = ARG_KINDS[a.type];
        const omissible = args.slice(i).every((b) => b.type === "OptionalText");
        return `${a.key}${omissible ? "?" : ""}: ${ts}`;
      });
      return `  ${name}: [${list.join(", ")}];`;
    }),
    "}",
    "",
    "/** What each command resolves with. */",
    "export interface CommandResults {",
    ...results.map(([name, ts]) => `  ${name}: ${ts};`),
    "}",
    "",
  ];
  return out.join("\n");
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    writeFileSync(OUTPUT, await generateContract());
    console.log(`contract: wrote ${OUTPUT}`);
  } catch (error) {
    console.error(`contract: ${error instanceof ContractError ? error.message : error}`);
    process.exit(1);
  }
}
