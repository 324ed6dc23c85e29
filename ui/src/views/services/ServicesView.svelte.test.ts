import { flushSync } from "svelte";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeNative, failure, heldReplies, settle } from "../../testing/fake-invoke";
import { mountIn, testApp, unmountAll } from "../../testing/app";
import ServicesView from "./ServicesView.svelte";
import { SERVICES_POLL_MS } from "./services";

afterEach(unmountAll);

const mysql = {
  key: "mysql",
  name: "MySQL",
  category: "Databases",
  installed: true,
  running: false,
  port: 3306,
  version: "8.4.3",
  host: "127.0.0.1",
  username: null,
  socket: null,
  uri: "mysql://root@127.0.0.1:3306",
};

async function render(replies: Record<string, unknown>, clipboard?: () => Promise<void>) {
  const native = fakeNative({ service_list: [mysql], ...replies });
  const app = testApp(native, { clipboard });
  app.shell.running = true;
  const target = mountIn(app, ServicesView, {});
  await settle();
  flushSync();
  return { app, native, target };
}

const button = (target: HTMLElement, text: string) =>
  [...target.querySelectorAll<HTMLButtonElement>("button")].find(
    (b) => b.textContent?.trim() === text || b.title === text,
  )!;

describe("Services view", () => {
  it("reads the list again after a failed action, and frees the row", async () => {
    const { app, native, target } = await render({
      service_start: failure("mysql: port 3306 is in use"),
    });
    button(target, "Start").click();
    await settle();
    flushSync();
    expect(app.toasts).toEqual(["mysql: port 3306 is in use"]);
    expect(native.commands().filter((c) => c === "service_list")).toHaveLength(2);
    expect(button(target, "Start").disabled).toBe(false);
  });

  it("shows only URI, host and port when username and socket are null", async () => {
    const { target } = await render({});
    target.querySelector<HTMLButtonElement>(".head")!.click();
    flushSync();
    expect([...target.querySelectorAll(".detail .key")].map((e) => e.textContent)).toEqual([
      "Connection URI",
      "Host",
      "Port",
    ]);
  });

  it.each([
    ["a refused clipboard on ⧉", "Copy", {}, "copy failed"],
    ["a refused clipboard on Copy .env", "Copy .env", { env_snippet: "DB_HOST=x" }, "denied"],
    [
      "a failed snippet",
      "Copy .env",
      { env_snippet: failure("daemon unreachable: x") },
      "daemon unreachable: x",
    ],
  ])("%s says %j", async (_, label, replies, text) => {
    const { app, target } = await render(replies, () => Promise.reject("denied"));
    if (label === "Copy") {
      target.querySelector<HTMLButtonElement>(".head")!.click();
      flushSync();
    }
    button(target, label).click();
    await settle();
    expect(app.toasts).toEqual([text]);
  });

  it("skips polls while one waits; keeps the newer list when a reload overtakes it", async () => {
    vi.useFakeTimers();
    try {
      const polls = heldReplies();
      const { target } = await render({ service_list: polls.reply, service_start: "started" });
      await vi.advanceTimersByTimeAsync(SERVICES_POLL_MS * 3);
      expect(polls.count).toBe(1);
      polls.answer(0, [mysql]);
      await settle();
      flushSync();
      button(target, "Start").click(); // its success reads the list again, then a poll asks
      await settle();
      await vi.advanceTimersByTimeAsync(SERVICES_POLL_MS);
      expect(polls.count).toBe(3);
      polls.answer(2, [{ ...mysql, version: "8.4.9" }]);
      await settle();
      polls.answer(1, [{ ...mysql, version: "8.4.3" }]);
      await settle();
      flushSync();
      expect(target.querySelector(".sub")?.textContent).toBe("8.4.9 · Port 3306");
    } finally {
      vi.useRealTimers();
    }
  });
});
