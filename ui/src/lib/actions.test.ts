import { describe, expect, it } from "vitest";
import { deferred, failure, fakeNative } from "../testing/fake-invoke";
import { confirmDialog } from "./native";
import { Actions } from "./actions.svelte";

function setup(replies: Record<string, unknown> = {}) {
  const native = fakeNative(replies);
  const toasts: string[] = [];
  const refreshed: unknown[] = [];
  const actions = new Actions({
    notify: (text) => toasts.push(text),
    confirm: (message) => confirmDialog(native.invoke, message),
    refresh: (result?: unknown) => refreshed.push(result ?? "refresh"),
  });
  const call =
    (cmd: string, args: Record<string, unknown> = {}) =>
    () =>
      native.invoke(cmd, args);
  return { native, toasts, refreshed, actions, call };
}

/** A card's own error box. */
const boxes: string[] = [];

describe("action", () => {
  it("holds its busy flag for the call's life, shows the text and refreshes", async () => {
    const gate = deferred();
    const { actions, toasts, refreshed } = setup();
    const run = actions.run(() => gate.promise, { busy: "dev:shop" });
    expect(actions.busy("dev:shop")).toBe(true);
    expect(actions.busy("dev:blog")).toBe(false);
    gate.resolve("dev started for shop");
    expect(await run).toBe(true);
    expect(actions.busy("dev:shop")).toBe(false);
    expect(toasts).toEqual(["dev started for shop"]);
    expect(refreshed).toEqual(["dev started for shop"]);
  });

  it("shows a failure's text unchanged, clears the flag and does not refresh", async () => {
    const text = "invalid args `name` for command `secure_site`: boom";
    const { actions, toasts, refreshed, call } = setup({ secure_site: failure(text) });
    expect(
      await actions.run(call("secure_site", { name: "shop", enable: true }), { busy: "x" }),
    ).toBe(false);
    expect(actions.busy("x")).toBe(false);
    expect(toasts).toEqual([text]);
    expect(refreshed).toEqual([]);
  });

  // result → what is shown with the default message
  it.each([
    { result: "parked", shown: ["parked"] },
    { result: null, shown: [] },
    { result: [1, 2], shown: [] },
  ])("the result $result shows $shown", async ({ result, shown }) => {
    const { actions, toasts, call } = setup({ hook_clear: result });
    await actions.run(call("hook_clear"));
    expect(toasts).toEqual(shown);
  });

  it("a message, a follow-up and a report line of its own replace the defaults", async () => {
    const { actions, toasts, refreshed, call } = setup({ tunnel_start: [{ public_url: "u" }] });
    const line: string[] = [];
    const followed: unknown[] = [];
    await actions.run(
      call("tunnel_start", { site: "shop" }) as () => Promise<{ public_url: string }[]>,
      {
        message: async (tunnels) => `Sharing → ${tunnels[0].public_url}`,
        after: (tunnels) => followed.push(tunnels),
        report: (text) => line.push(text),
      },
    );
    expect(line).toEqual(["Sharing → u"]);
    expect(toasts).toEqual([]);
    expect(refreshed).toEqual([]);
    expect(followed).toEqual([[{ public_url: "u" }]]);
  });

  it.each([
    { answer: "Ok", sent: ["plugin:dialog|message", "forget_site"], shown: ["forgot"] },
    { answer: "Cancel", sent: ["plugin:dialog|message"], shown: [] },
    { answer: failure("no dialog"), sent: ["plugin:dialog|message"], shown: ["no dialog"] },
  ])("asks first when told; answer $answer", async ({ answer, sent, shown }) => {
    const { actions, native, toasts, call } = setup({
      "plugin:dialog|message": answer,
      forget_site: "forgot",
    });
    await actions.run(call("forget_site", { name: "shop" }), { confirm: "Remove?" });
    expect(native.commands()).toEqual(sent);
    expect(toasts).toEqual(shown);
  });

  // what follows a success and a failure, and where each text goes
  it.each([
    { reply: "migrated", options: { after: null }, shown: ["migrated"], followed: [] },
    {
      reply: failure("refused"),
      options: { refreshOnFailure: true },
      shown: ["refused"],
      followed: ["refresh"],
    },
    {
      reply: failure("refused"),
      options: { fail: (text: string) => boxes.push(text) },
      shown: [],
      followed: [],
      boxed: ["refused"],
    },
  ])(
    "$options: shows $shown, then $followed",
    async ({ reply, options, shown, followed, boxed }) => {
      boxes.length = 0;
      const { actions, toasts, refreshed, call } = setup({ mysql_migrate: reply });
      const args = { host: "127.0.0.1", port: 3306, user: "root", password: "" };
      await actions.run(call("mysql_migrate", args), options);
      expect([toasts, refreshed, boxes]).toEqual([shown, followed, boxed ?? []]);
    },
  );
});
