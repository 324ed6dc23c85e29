import { describe, expect, it } from "vitest";
import { deferred, failure, fakeNative, type Reply } from "../testing/fake-invoke";
import { Actions } from "./actions.svelte";
import { makeApi } from "./api";
import { restartDaemon } from "./restart";
import type { Args } from "./transport";
import { deliver } from "./channel";
import {
  CHECK_FAILED,
  LATEST_VERSION,
  percentOf,
  UpdateFlow,
  WARN_CHECK,
  WARN_DAEMON_RESTART,
} from "./update.svelte";

const OFFER = { rid: 1, version: "1.12.5", currentVersion: "1.12.4", date: null, body: null };

function setup(replies: Record<string, Reply>) {
  const native = fakeNative(replies);
  const toasts: string[] = [];
  const warnings: [string, unknown][] = [];
  const flow = new UpdateFlow({
    invoke: native.invoke,
    restartDaemon: (fail) =>
      restartDaemon(
        new Actions({
          notify: (text) => toasts.push(text),
          confirm: async () => true,
          refresh: () => {},
        }),
        makeApi(native.invoke),
        "update",
        fail,
      ),
    notify: (text) => toasts.push(text),
    warn: (message, error) => warnings.push([message, error]),
  });
  return { native, flow, toasts, warnings };
}

/** A download reply that sends `events` through the page's channel, then answers. */
function sends(events: object[], answer: Reply = null) {
  return (args: Args) => {
    const channel = (args.onEvent as { channel: number }).channel;
    events.forEach((event, index) => window.__peltoChannel!(channel, index, JSON.stringify(event)));
    return typeof answer === "function" ? (answer as (a: Args) => unknown)(args) : answer;
  };
}

const started = (contentLength?: number) =>
  contentLength === undefined
    ? { event: "Started", data: {} }
    : { event: "Started", data: { contentLength } };
const progress = (chunkLength: number) => ({ event: "Progress", data: { chunkLength } });
const finished = { event: "Finished" };

describe("percentOf", () => {
  it("rounds halves up and shows 0 without a total", () => {
    const cases: [number, number, number][] = [
      [1, 3, 33],
      [1, 2, 50],
      [5, 1000, 1],
      [4, 1000, 0],
      [3, 3, 100],
      [7, 0, 0],
    ];
    for (const [received, total, percent] of cases) {
      expect(percentOf(received, total), `${received} of ${total}`).toBe(percent);
    }
  });
});

describe("check", () => {
  it("offers a found update again after Later", async () => {
    const { flow, toasts } = setup({ "plugin:updater|check": OFFER });
    await flow.check(false);
    expect(flow.update?.version).toBe("1.12.5");
    expect(flow.shown).toBe(true);
    flow.later();
    expect(flow.shown).toBe(false);
    await flow.check(true);
    expect(flow.shown).toBe(true);
    expect(toasts).toEqual([]);
  });

  it("answers a manual check aloud and a silent one only in the console", async () => {
    const cases = [
      { reply: null, manual: true, toasts: [LATEST_VERSION], warnings: [] },
      { reply: null, manual: false, toasts: [], warnings: [] },
      {
        reply: failure("could not download x: boom"),
        manual: true,
        toasts: [CHECK_FAILED + "could not download x: boom"],
        warnings: [],
      },
      {
        reply: failure("boom"),
        manual: false,
        toasts: [],
        warnings: [[WARN_CHECK, "boom"]],
      },
    ];
    for (const c of cases) {
      const { flow, toasts, warnings } = setup({ "plugin:updater|check": c.reply });
      await flow.check(c.manual);
      expect(toasts).toEqual(c.toasts);
      expect(warnings).toEqual(c.warnings);
      expect(flow.update).toBeNull();
    }
  });
});

describe("install", () => {
  it("shows the percent as the events arrive, then restarts the daemon, then relaunches", async () => {
    const gate = deferred();
    const seen: number[] = [];
    const { native, flow } = setup({
      "plugin:updater|check": OFFER,
      "plugin:updater|download_and_install": (args: Args) => {
        const channel = (args.onEvent as { channel: number }).channel;
        const send = (index: number, event: object) => {
          window.__peltoChannel!(channel, index, JSON.stringify(event));
          seen.push(flow.percent);
        };
        send(0, started(3));
        send(1, progress(1));
        // Out of order: held until index 2 arrives.
        send(3, progress(1));
        send(2, progress(1));
        send(4, finished);
        return gate.promise;
      },
      restart_daemon: "daemon restarted",
      "plugin:process|restart": null,
    });
    await flow.check(false);
    const running = flow.install();
    expect(flow.state).toBe("downloading");
    expect(seen).toEqual([0, 33, 33, 100, 100]);
    gate.resolve(null);
    await running;
    expect(flow.state).toBe("ready");
    expect(native.commands()).toEqual([
      "plugin:updater|check",
      "plugin:updater|download_and_install",
      "restart_daemon",
      "plugin:process|restart",
    ]);
    expect(native.calls[1].args).toEqual({ rid: 1, onEvent: { channel: expect.any(Number) } });
  });

  it("shows 0% until Finished when the length is unknown", async () => {
    const seen: number[] = [];
    const { flow } = setup({
      "plugin:updater|check": OFFER,
      "plugin:updater|download_and_install": (args: Args) => {
        const channel = (args.onEvent as { channel: number }).channel;
        [started(), progress(500), progress(500), finished].forEach((event, index) => {
          window.__peltoChannel!(channel, index, JSON.stringify(event));
          seen.push(flow.percent);
        });
        return null;
      },
      restart_daemon: "ok",
      "plugin:process|restart": null,
    });
    await flow.check(false);
    await flow.install();
    expect(seen).toEqual([0, 0, 0, 100]);
  });

  it("relaunches after a failed daemon restart, and shows a failed install or relaunch", async () => {
    const cases = [
      {
        what: "daemon restart fails",
        replies: {
          restart_daemon: failure("daemon unreachable: x"),
          "plugin:process|restart": null,
        },
        state: "ready",
        failureText: "",
        warnings: [[WARN_DAEMON_RESTART, "daemon unreachable: x"]],
        relaunched: true,
      },
      {
        what: "relaunch fails",
        replies: {
          restart_daemon: "ok",
          "plugin:process|restart": failure("could not restart Pelto: No such file"),
        },
        state: "error",
        failureText: "could not restart Pelto: No such file",
        warnings: [],
        relaunched: true,
      },
      {
        what: "install fails",
        replies: {
          "plugin:updater|download_and_install": sends(
            [started(10), progress(10), finished],
            failure("the update package does not match its signature"),
          ),
        },
        state: "error",
        failureText: "the update package does not match its signature",
        warnings: [],
        relaunched: false,
      },
    ];
    for (const c of cases) {
      const { native, flow, warnings } = setup({
        "plugin:updater|check": OFFER,
        "plugin:updater|download_and_install": sends([started(1), progress(1), finished]),
        ...c.replies,
      });
      await flow.check(false);
      await flow.install();
      expect(flow.state, c.what).toBe(c.state);
      expect(flow.failure, c.what).toBe(c.failureText);
      expect(warnings, c.what).toEqual(c.warnings);
      expect(native.commands().includes("plugin:process|restart"), c.what).toBe(c.relaunched);
      // The record stays for another try; Dismiss returns to the offer.
      expect(flow.update?.version).toBe("1.12.5");
      flow.dismiss();
      expect(flow.state).toBe("");
    }
  });

  it("starts one download however often it is asked, with the record it began with", async () => {
    const gate = deferred();
    const { native, flow } = setup({
      "plugin:updater|check": OFFER,
      "plugin:updater|download_and_install": () => gate.promise,
      restart_daemon: "ok",
      "plugin:process|restart": null,
    });
    await flow.install(); // no record yet: nothing
    expect(native.commands()).toEqual([]);
    await flow.check(false);
    const first = flow.install();
    native.replies["plugin:updater|check"] = { ...OFFER, rid: 2, version: "1.12.6" };
    await flow.check(true);
    expect(flow.update?.version).toBe("1.12.6");
    await flow.install();
    gate.resolve(null);
    await first;
    const downloads = native.calls.filter((c) => c.cmd === "plugin:updater|download_and_install");
    expect(downloads.map((c) => c.args.rid)).toEqual([1]);
  });

  it("drops events of a channel whose call has settled", async () => {
    let channel = 0;
    const { flow } = setup({
      "plugin:updater|check": OFFER,
      "plugin:updater|download_and_install": (args: Args) => {
        channel = (args.onEvent as { channel: number }).channel;
        return failure("boom");
      },
    });
    await flow.check(false);
    await flow.install();
    deliver(channel, 0, JSON.stringify(finished));
    expect(flow.percent).toBe(0);
  });
});
