// Records of the traffic views as the native side hands them to the page
// (snake_case members). Only the members these views read are listed.

/** One row of the proxy's request log, or one captured webhook. */
export interface RequestEntry {
  id: number;
  epoch_ms: number;
  method: string;
  /** HTTP status; 0 marks a request that failed. For a webhook, absent. */
  status?: number;
  duration_ms?: number;
  /** The site's name, or a webhook's bucket. */
  site: string;
  path: string;
}

/** A header line: name, then value. */
export type HeaderPair = [string, string];

export interface RequestDetail {
  method: string;
  https: boolean;
  host: string;
  path: string;
  status: number;
  headers: HeaderPair[];
  body: string;
  body_truncated: boolean;
}

export interface QueryEvent {
  epoch_ms: number;
  sql: string;
}

export interface EmailSummary {
  subject: string;
  to: string[];
}

export interface ChainMetrics {
  duration_ms: number;
  query_count: number;
  email_count: number;
}

export interface RequestChain {
  queries: QueryEvent[];
  emails: EmailSummary[];
  metrics: ChainMetrics;
}

export interface LogEntry {
  level: string;
  datetime: string;
  message: string;
  context: string | null;
}

export interface ExplainBundle {
  summary: string;
  is_error: boolean;
  request: RequestDetail;
  chain: RequestChain;
  logs: LogEntry[];
}

export interface SqlCaptureState {
  enabled: boolean;
  note: string;
}

export interface TunnelRequestEntry {
  site: string;
  at_unix_ms: number;
  method: string;
  path: string;
  status: number;
  duration_ms: number;
}

/** A replay's answer: status, then milliseconds. */
export type Replayed = [number, number];
