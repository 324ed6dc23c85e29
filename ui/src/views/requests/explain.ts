// The explain bundle: one Markdown text gathering a request, its queries,
// its mails, its body and the matching error-log entries, for pasting into
// an AI assistant.
import type { ExplainBundle, RequestDetail } from "../../lib/types";

/**
 * A fence for a block holding `lines`: three backticks, or one more than the
 * longest run of backticks inside, so that nothing held can close it early.
 */
export function fenceFor(lines: readonly string[]): string {
  let longest = 0;
  for (const line of lines) {
    for (const run of line.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  }
  return "`".repeat(Math.max(3, longest + 1));
}

/** "{scheme}{host}{path}", the scheme "https://" or "http://". */
export function requestUrl(request: Pick<RequestDetail, "https" | "host" | "path">): string {
  return `${request.https ? "https://" : "http://"}${request.host}${request.path}`;
}

/** The head line of a request's detail: "{method} {url}". */
export function requestHead(request: RequestDetail): string {
  return `${request.method} ${requestUrl(request)}`;
}

/** The bundle's text for the request the view asked about as `id`. */
export function explainText(id: number, bundle: ExplainBundle): string {
  const { request, chain, logs } = bundle;
  const lines = [
    `# Explain request #${id}`,
    "",
    bundle.summary,
    "",
    `**Request:** ${requestHead(request)} → ${request.status}`,
  ];
  if (chain.queries.length > 0) {
    const queries = chain.queries.map((query) => query.sql);
    const fence = fenceFor(queries);
    lines.push("", `## SQL (${queries.length})`, fence + "sql", ...queries, fence);
  }
  if (chain.emails.length > 0) {
    lines.push("", `## Mail (${chain.emails.length})`);
    for (const mail of chain.emails) lines.push(`- ${mail.subject} → ${mail.to.join(", ")}`);
  }
  if (request.body !== "") {
    const fence = fenceFor([request.body]);
    lines.push("", "## Request body", fence, request.body, fence);
  }
  if (logs.length > 0) {
    lines.push("", "## Error log");
    for (const entry of logs) {
      const held = [`[${entry.datetime}] ${entry.level}: ${entry.message}`];
      // a context that is absent, null or empty adds no line
      if (entry.context) held.push(entry.context.trimEnd());
      const fence = fenceFor(held);
      lines.push(fence, ...held, fence);
    }
  } else if (bundle.is_error) {
    lines.push("", "_No matching error-log entries found._");
  }
  return lines.join("\n");
}
