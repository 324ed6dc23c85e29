// A one-line text too wide for its place is cut in the middle, keeping its
// end whole where the end is what tells such texts apart: a folder's last
// name, an address's port.

/**
 * `text` as the part that may be cut and the end that is kept: from the port
 * (":3000") when the text ends in one, else from the last "/" before the last
 * name of a path; with neither, nothing is kept.
 */
export function splitForCut(text: string): { head: string; tail: string } {
  const port = /:\d+\/?$/.exec(text);
  let at = port ? port.index : text.lastIndexOf("/", text.length - 2);
  if (at <= 0) at = text.length;
  return { head: text.slice(0, at), tail: text.slice(at) };
}
