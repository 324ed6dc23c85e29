// The SQL editor's highlight layer: the editor text turned into HTML in
// which every character of the text is escaped and the only elements are
// token spans. This is the one place where the page builds HTML from text.

// The keywords, compared in lower case ("desc" is listed twice, as written).
const KEYWORDS = new Set(
  (
    "select insert update delete from where and or not null is in like between join inner left " +
    "right outer full cross on group by having order asc desc limit offset union all distinct as " +
    "into values set create table alter drop truncate index view primary key foreign references " +
    "default unique constraint add column auto_increment engine begin commit rollback " +
    "transaction case when then else end exists count sum avg min max coalesce cast convert with " +
    "returning using natural pragma explain describe desc show databases tables int integer " +
    "bigint varchar text char boolean bool date datetime timestamp float double decimal serial " +
    "uuid json jsonb blob"
  ).split(" "),
);

// Five alternatives, tried in this order at the leftmost position that any
// of them matches: comment, string, number, word, punctuation.
const TOKEN =
  /(--[^\n]*|\/\*[\s\S]*?\*\/)|('(?:[^']|'')*'|"(?:[^"]|"")*"|`[^`]*`)|(\b\d+(?:\.\d+)?\b)|([A-Za-z_][A-Za-z0-9_]*)|([(),.;*=<>!+\-/%|]+)/g;

const CLASS = ["tok-comment", "tok-string", "tok-number", "tok-keyword", "tok-punct"];

export function escapeHtml(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

const span = (cls: string, text: string) => `<span class="${cls}">${escapeHtml(text)}</span>`;

export function highlight_sql(text: string): string {
  let out = "";
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    out += escapeHtml(text.slice(last, match.index));
    const group = match.findIndex((g, i) => i > 0 && g !== undefined);
    const token = match[0];
    if (group === 4 && !KEYWORDS.has(token.toLowerCase())) out += escapeHtml(token);
    else out += span(CLASS[group - 1]!, token);
    last = match.index + token.length;
  }
  return out + escapeHtml(text.slice(last)) + "\n";
}
