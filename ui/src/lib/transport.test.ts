import { describe, expect, it } from "vitest";
import { BRIDGE_MISSING, MALFORMED_REPLY, makeInvoke, type MessageHandler } from "./transport";

function handler(reply: (text: string) => Promise<unknown>) {
  const posted: string[] = [];
  const target: MessageHandler = {
    postMessage: (text) => {
      posted.push(text);
      return reply(text);
    },
  };
  return { posted, invoke: makeInvoke(() => target) };
}

/** Settles a promise into what the caller sees: the value, or the rejection with its type. */
async function outcome(p: Promise<unknown>) {
  try {
    return { value: await p };
  } catch (reason) {
    return { rejected: reason, type: typeof reason };
  }
}

describe("invoke", () => {
  it("posts the command and its arguments as one JSON text, dropping undefined keys", async () => {
    const { posted, invoke } = handler(async () => '{"ok":true,"value":null}');
    await invoke("tunnel_start", { site: "shop", subdomain: null, basicAuth: undefined });
    await invoke("list_sites");
    await invoke("plugin:app|version", undefined, { ignored: true });
    expect(posted).toEqual([
      '{"cmd":"tunnel_start","args":{"site":"shop","subdomain":null}}',
      '{"cmd":"list_sites","args":{}}',
      '{"cmd":"plugin:app|version","args":{}}',
    ]);
  });

  // What the handler's promise does → what the caller sees.
  const cases: { name: string; reply: () => Promise<unknown>; seen: object }[] = [
    {
      name: "a value",
      reply: async () => '{"ok":true,"value":[{"name":"a"}]}',
      seen: { value: [{ name: "a" }] },
    },
    { name: "null value", reply: async () => '{"ok":true,"value":null}', seen: { value: null } },
    { name: "missing value", reply: async () => '{"ok":true}', seen: { value: null } },
    {
      name: "a native failure, unchanged",
      reply: async () =>
        JSON.stringify({
          ok: false,
          error: "daemon unreachable: Connection refused (os error 111)",
        }),
      seen: { rejected: "daemon unreachable: Connection refused (os error 111)", type: "string" },
    },
    {
      name: "a failed post with an Error",
      reply: async () => {
        throw new Error("handler went away");
      },
      seen: { rejected: "handler went away", type: "string" },
    },
    {
      name: "a failed post with a text",
      reply: () => Promise.reject("refused"),
      seen: { rejected: "refused", type: "string" },
    },
    {
      name: "a reply that is not JSON",
      reply: async () => "<html>",
      seen: { rejected: MALFORMED_REPLY + "<html>", type: "string" },
    },
    {
      name: "an envelope without ok",
      reply: async () => '{"value":1}',
      seen: { rejected: MALFORMED_REPLY + '{"value":1}', type: "string" },
    },
    {
      name: "a failure without its text",
      reply: async () => '{"ok":false}',
      seen: { rejected: MALFORMED_REPLY + '{"ok":false}', type: "string" },
    },
    {
      name: "a reply that is not a text",
      reply: async () => ({ ok: true, value: 1 }),
      seen: { rejected: MALFORMED_REPLY + "not a text", type: "string" },
    },
  ];
  it.each(cases)("$name", async ({ reply, seen }) => {
    const { invoke } = handler(reply);
    expect(await outcome(invoke("x"))).toEqual(seen);
  });

  it("rejects with a text when the page runs without the native handler", async () => {
    const invoke = makeInvoke(() => undefined);
    expect(await outcome(invoke("daemon_running"))).toEqual({
      rejected: BRIDGE_MISSING,
      type: "string",
    });
  });
});
