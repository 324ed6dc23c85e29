// What the traffic views need from the page: the native calls they make
// (typed with their records), the clipboard, the toast and the time.
import type {
  ExplainBundle,
  Replayed,
  RequestChain,
  RequestDetail,
  RequestEntry,
  SqlCaptureState,
  TunnelRequestEntry,
} from "./types";

export interface TunnelStatusRecord {
  site: string;
  public_url: string;
  started_at_ms: number;
  request_count: number;
}

export interface TrafficApi {
  tunnelList(): Promise<TunnelStatusRecord[]>;
  tunnelRequests(site: string | null): Promise<TunnelRequestEntry[]>;
  tunnelStart(
    site: string,
    subdomain: string | null,
    basicAuth: string | null,
  ): Promise<TunnelStatusRecord[]>;
  tunnelStop(site: string): Promise<string>;
  openUrl(url: string): Promise<null>;
  requestLog(site: string | null, limit: number): Promise<RequestEntry[]>;
  requestDetail(id: number): Promise<RequestDetail | null>;
  requestChain(id: number): Promise<RequestChain | null>;
  explainRequest(id: number): Promise<ExplainBundle | null>;
  sqlCaptureSet(on: boolean): Promise<SqlCaptureState>;
  sqlCaptureStatus(): Promise<SqlCaptureState>;
  replayRequest(id: number): Promise<Replayed>;
  requestToTest(id: number, format: string): Promise<string>;
  hookList(limit: number): Promise<RequestEntry[]>;
  hookDetail(id: number): Promise<RequestDetail | null>;
  hookReplayTo(id: number, to: string): Promise<Replayed>;
  hookToTest(id: number, format: string): Promise<string>;
  hookClear(): Promise<null>;
}

export interface TrafficDeps {
  api: TrafficApi;
  writeClipboard(text: string): Promise<void>;
  notify(text: string): void;
  now(): number;
}

/** A site as these views read it. */
export interface SiteRef {
  name: string;
  hostname: string;
}
