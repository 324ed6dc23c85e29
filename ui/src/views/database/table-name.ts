// A table's name as the engine reads it back: bare when it is a plain name,
// else quoted in the engine's own way. PostgreSQL folds a bare name to lower
// case, so there only a lower-case name is plain. MySQL reads a bare name
// that begins with an underscore as a character-set introducer (`_utf8mb4`,
// `_binary`, ...) when the server knows such a set, so there it is never plain.
import { RESERVED_WORDS } from "./reserved-words";

interface NameRule {
  plain: RegExp;
  quote: (name: string) => string;
}

const wrap = (quote: string, name: string, doubled: RegExp) =>
  quote + name.replace(doubled, (c) => c + c) + quote;

const ANY_CASE = /^[A-Za-z_][A-Za-z0-9_]*$/;

const RULES = new Map<string, NameRule>([
  ["postgres", { plain: /^[a-z_][a-z0-9_]*$/, quote: (name) => wrap('"', name, /"/g) }],
  ["mysql", { plain: /^[A-Za-z][A-Za-z0-9_]*$/, quote: (name) => wrap("`", name, /`/g) }],
  ["sqlite", { plain: ANY_CASE, quote: (name) => wrap('"', name, /"/g) }],
  // ClickHouse reads a backslash in a quoted name as an escape.
  ["clickhouse", { plain: ANY_CASE, quote: (name) => wrap("`", name, /[`\\]/g) }],
]);

/** `name` as it must appear in SQL for `engine`; unchanged for an engine not listed. */
export function tableName(engine: string, name: string): string {
  const rule = RULES.get(engine);
  if (rule === undefined) return name;
  const reserved = RESERVED_WORDS.get(engine)?.has(name.toLowerCase()) ?? false;
  return rule.plain.test(name) && !reserved ? name : rule.quote(name);
}
