// What the traffic views need from the page: the native calls they make,
// the clipboard, the toast and the time.
import type { Api } from "../../lib/api";

export type TrafficApi = Pick<
  Api,
  | "tunnelList"
  | "tunnelRequests"
  | "tunnelStart"
  | "tunnelStop"
  | "openUrl"
  | "requestLog"
  | "requestDetail"
  | "requestChain"
  | "explainRequest"
  | "sqlCaptureSet"
  | "sqlCaptureStatus"
  | "replayRequest"
  | "requestToTest"
  | "hookList"
  | "hookDetail"
  | "hookReplayTo"
  | "hookToTest"
  | "hookClear"
>;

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
