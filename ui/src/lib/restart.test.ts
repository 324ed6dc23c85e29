import { describe, expect, it } from "vitest";
import { failure, fakeNative, settle, type Reply } from "../testing/fake-invoke";
import { Actions } from "./actions.svelte";
import { makeApi } from "./api";
import { DAEMON_RESTARTED, restartDaemon, type RestartCaller } from "./restart";

const OK = "restarted the daemon";
const FAILED = "daemon unreachable: refused";

// the caller and the command's answer → what is shown, whether the owner
// reads again, and what reaches the caller's own failure place
const cases: {
  caller: RestartCaller;
  reply: Reply;
  toasts: string[];
  refreshed: boolean;
  failed?: string[];
}[] = [
  { caller: "versionBar", reply: OK, toasts: [DAEMON_RESTARTED], refreshed: true },
  { caller: "versionBar", reply: failure(FAILED), toasts: [FAILED], refreshed: true },
  { caller: "tools", reply: OK, toasts: [OK], refreshed: false },
  { caller: "tools", reply: failure(FAILED), toasts: [FAILED], refreshed: false },
  { caller: "palette", reply: OK, toasts: [OK], refreshed: true },
  { caller: "palette", reply: failure(FAILED), toasts: [FAILED], refreshed: false },
  { caller: "update", reply: OK, toasts: [], refreshed: false, failed: [] },
  { caller: "update", reply: failure(FAILED), toasts: [], refreshed: false, failed: [FAILED] },
];

describe("the daemon restart", () => {
  it.each(cases)("from $caller, answered $reply", async (c) => {
    const native = fakeNative({ restart_daemon: c.reply });
    const toasts: string[] = [];
    let refreshes = 0;
    const actions = new Actions({
      notify: (text) => toasts.push(text),
      confirm: async () => true,
      refresh: () => refreshes++,
    });
    const failed: string[] = [];
    const fail = c.failed ? (text: string) => failed.push(text) : undefined;
    const run = restartDaemon(actions, makeApi(native.invoke), c.caller, fail);
    expect(actions.busy("restart")).toBe(true);
    await run;
    await settle();
    expect(actions.busy("restart")).toBe(false);
    expect(toasts).toEqual(c.toasts);
    expect(refreshes > 0).toBe(c.refreshed);
    expect(failed).toEqual(c.failed ?? []);
  });
});
