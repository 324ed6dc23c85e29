// A captured payload, pretty-printed by re-indenting its own text: tokens are
// copied exactly as the sender wrote them (member order, duplicate members,
// every digit of a number, string escapes), only the white space between
// them changes. A body that is not one JSON value is shown unchanged.

const SPACE = /[ \t\n\r]*/y;
const STRING = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/y;
const NUMBER = /-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?/y;
const LITERAL = /true|false|null/y;

const INDENT = "  ";
// Indentation grows with depth on every line: a deeply nested payload would
// re-indent to hundreds of megabytes. Beyond this size it is shown as sent.
export const MAX_SHOWN = 8 * 1024 * 1024;

/** The payload as shown: re-indented JSON, or the body itself. */
export function prettyPayload(body: string): string {
  return reindentJson(body) ?? body;
}

/**
 * `text` re-indented by two spaces per level, one member or element per
 * line, a blank after each colon, empty containers as {} and []; null when
 * `text` is not exactly one JSON value (surrounding white space allowed) or
 * its re-indented form would exceed `MAX_SHOWN` characters.
 */
export function reindentJson(text: string): string | null {
  let at = 0;
  const out: string[] = [];
  let size = text.length; // the tokens, at most
  const open: string[] = []; // the closing bracket of each open container
  const indents = [""];
  const indent = (depth: number) => {
    size += 2 * depth + 2;
    return (indents[depth] ??= INDENT.repeat(depth));
  };

  const skipSpace = () => {
    SPACE.lastIndex = at;
    SPACE.exec(text);
    at = SPACE.lastIndex;
  };
  const token = (pattern: RegExp): boolean => {
    pattern.lastIndex = at;
    const match = pattern.exec(text);
    if (!match) return false;
    out.push(match[0]);
    at = pattern.lastIndex;
    return true;
  };
  // A member's name and colon, with the position left at its value.
  const memberName = (): boolean => {
    if (!token(STRING)) return false;
    skipSpace();
    if (text[at] !== ":") return false;
    at++;
    out.push(": ");
    skipSpace();
    return true;
  };

  skipSpace();
  for (;;) {
    // A value starts here.
    if (size > MAX_SHOWN) return null;
    const c = text[at];
    if (c === "{" || c === "[") {
      const close = c === "{" ? "}" : "]";
      at++;
      skipSpace();
      if (text[at] === close) {
        at++;
        out.push(c + close);
      } else {
        open.push(close);
        out.push(c, "\n", indent(open.length));
        if (close === "}" && !memberName()) return null;
        continue;
      }
    } else if (!(token(STRING) || token(NUMBER) || token(LITERAL))) {
      return null;
    }
    // After a value: the next element or member, or the end of containers.
    for (;;) {
      skipSpace();
      if (open.length === 0) return at === text.length ? out.join("") : null;
      const close = open[open.length - 1];
      if (text[at] === ",") {
        at++;
        skipSpace();
        out.push(",\n", indent(open.length));
        if (close === "}" && !memberName()) return null;
        break;
      }
      if (text[at] !== close) return null;
      at++;
      open.pop();
      out.push("\n", indent(open.length), close);
    }
  }
}
