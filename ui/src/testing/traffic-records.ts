// Whole records for the traffic views' tests, with only what a case is
// about given.
import type { EmailSummary, RequestChain, RequestDetail, RequestEntry } from "../lib/types";

export function requestEntry(id: number, extra: Partial<RequestEntry> = {}): RequestEntry {
  return {
    id,
    time: "",
    epoch_ms: 1_700_000_000_000 + id,
    site: "shop",
    method: "GET",
    path: `/p/${id}`,
    status: 200,
    duration_ms: 10,
    https: true,
    ...extra,
  };
}

export function requestDetail(extra: Partial<RequestDetail> = {}): RequestDetail {
  return {
    id: 1,
    method: "GET",
    host: "shop.test",
    path: "/",
    https: true,
    status: 200,
    headers: [],
    body: "",
    body_truncated: false,
    ...extra,
  };
}

export function email(subject: string, to: string[]): EmailSummary {
  return { id: 1, from: "app@shop.test", to, subject, received_at: "", received_ms: 0, size: 0 };
}

export function requestChain(sqls: string[] = [], emails: EmailSummary[] = []): RequestChain {
  return {
    request: requestEntry(1),
    window_start_ms: 0,
    window_end_ms: 0,
    emails,
    queries: sqls.map((sql, i) => ({ epoch_ms: i, engine: "mysql", sql })),
    metrics: { duration_ms: 1, query_count: sqls.length, email_count: emails.length },
  };
}
