// The page's one road to native code. The window's web view offers a script
// message handler named "pelto"; a call posts the JSON text
// {"cmd": <name>, "args": {...}} and the handler's promise resolves with the
// JSON text of an envelope, {"ok":true,"value":...} or {"ok":false,"error":"..."}.
// `invoke` resolves with the value, or rejects with the error text as a plain
// string, never an Error object, so the native text reaches the user unchanged.

export type Args = Record<string, unknown>;
export type Invoke = (cmd: string, args?: Args, options?: unknown) => Promise<unknown>;

/** The part of a WebKit script message handler that the page uses. */
export interface MessageHandler {
  postMessage(text: string): Promise<unknown>;
}

export const BRIDGE_MISSING = "the native bridge is not available";
export const MALFORMED_REPLY = "malformed reply from the native side: ";

declare global {
  interface Window {
    webkit?: { messageHandlers?: { pelto?: MessageHandler } };
  }
}

/** Turns anything a failed post rejects with into its text. */
function failureText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}

/** Reads an envelope's text; returns the value or throws the error text. */
export function openEnvelope(text: unknown): unknown {
  if (typeof text !== "string") throw MALFORMED_REPLY + "not a text";
  let envelope: unknown;
  try {
    envelope = JSON.parse(text);
  } catch {
    throw MALFORMED_REPLY + text;
  }
  if (envelope === null || typeof envelope !== "object" || Array.isArray(envelope)) {
    throw MALFORMED_REPLY + text;
  }
  const e = envelope as { ok?: unknown; value?: unknown; error?: unknown };
  if (e.ok === true) return e.value === undefined ? null : e.value;
  if (e.ok === false && typeof e.error === "string") throw e.error;
  throw MALFORMED_REPLY + text;
}

/**
 * Builds `invoke` over a handler lookup. The lookup runs on every call, so a
 * handler that appears after the page started is found.
 */
export function makeInvoke(handler: () => MessageHandler | undefined): Invoke {
  return async (cmd, args = {}) => {
    const target = handler();
    if (!target) throw BRIDGE_MISSING;
    const text = JSON.stringify({ cmd, args });
    let reply: unknown;
    try {
      reply = await target.postMessage(text);
    } catch (reason) {
      throw failureText(reason);
    }
    return openEnvelope(reply);
  };
}

/** `invoke` over the window's own message handler. */
export const invoke: Invoke = makeInvoke(() =>
  typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.pelto,
);
