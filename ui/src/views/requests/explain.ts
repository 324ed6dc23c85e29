// The explain bundle: one Markdown text gathering a request, its queries,
// its mails, its body and the matching error-log entries, for pasting into
// an AI assistant.
import type { ExplainBundle, RequestDetail } from "../../lib/types";

const FENCE = "```";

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
    lines.push("", `## SQL (${chain.queries.length})`, FENCE + "sql");
    for (const query of chain.queries) lines.push(query.sql);
    lines.push(FENCE);
  }
  if (chain.emails.length > 0) {
    lines.push("", `## Mail (${chain.emails.length})`);
    for (const mail of chain.emails) lines.push(`- ${mail.subject} → ${mail.to.join(", ")}`);
  }
  if (request.body !== "") lines.push("", "## Request body", FENCE, request.body, FENCE);
  if (logs.length > 0) {
    lines.push("", "## Error log");
    for (const entry of logs) {
      lines.push(FENCE, `[${entry.datetime}] ${entry.level}: ${entry.message}`);
      // a context that is absent, null or empty adds no line
      if (entry.context) lines.push(entry.context.trimEnd());
      lines.push(FENCE);
    }
  } else if (bundle.is_error) {
    lines.push("", "_No matching error-log entries found._");
  }
  return lines.join("\n");
}
