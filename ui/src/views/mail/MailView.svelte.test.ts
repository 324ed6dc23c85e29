import { flushSync } from "svelte";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  deferred,
  fakeNative,
  failure,
  heldReplies,
  settle,
  type Deferred,
} from "../../testing/fake-invoke";
import { mountIn, testApp, unmountAll } from "../../testing/app";
import MailView from "./MailView.svelte";
import { MAIL_POLL_MS } from "./mail";

afterEach(unmountAll);

const summary = (id: number, subject: string) => ({
  id,
  from: `sender${id}@example.test`,
  to: ["dev@example.test"],
  subject,
  received_at: "10:00",
  received_ms: 0,
  size: 2048,
});

const message = (id: number, subject: string) => ({
  ...summary(id, subject),
  text: `body of ${subject}`,
  html: null,
  raw: `Subject: ${subject}`,
});

function render() {
  const pending = new Map<number, Deferred<unknown>>();
  const native = fakeNative({
    mail_list: [summary(1, "First"), summary(2, "Second")],
    mail_get: (args: { id?: unknown }) => {
      const d = deferred();
      pending.set(args.id as number, d);
      return d.promise;
    },
    mail_clear: "cleared 2 messages",
  });
  const app = testApp(native);
  app.shell.running = true;
  const target = mountIn(app, MailView, {});
  return { app, native, target, pending };
}

async function shown(target: HTMLElement) {
  await settle();
  flushSync();
  return {
    subject: target.querySelector(".reader .headers dd:nth-of-type(3)")?.textContent ?? null,
    selected: [...target.querySelectorAll(".item.selected .subject")].map((e) => e.textContent),
    reader: target.querySelector(".reader")?.textContent?.trim() ?? "",
  };
}

function click(target: HTMLElement, subject: string) {
  const item = [...target.querySelectorAll<HTMLButtonElement>(".item")].find(
    (b) => b.querySelector(".subject")?.textContent === subject,
  )!;
  item.click();
}

describe("the reader and late answers", () => {
  it("keeps the message last asked for when an earlier answer comes late", async () => {
    const { target, pending } = render();
    await shown(target);
    click(target, "First");
    click(target, "Second");
    pending.get(2)!.resolve(message(2, "Second"));
    expect((await shown(target)).subject).toBe("Second");
    pending.get(1)!.resolve(message(1, "First"));
    const after = await shown(target);
    expect(after.subject).toBe("Second");
    expect(after.selected).toEqual(["Second"]);
  });

  it("opens nothing again after Clear all, and a failing get leaves the reader as it was", async () => {
    const { app, target, pending } = render();
    await shown(target);
    click(target, "First");
    pending.get(1)!.resolve(message(1, "First"));
    expect((await shown(target)).subject).toBe("First");

    click(target, "Second");
    pending.get(2)!.reject("no such message");
    expect((await shown(target)).subject).toBe("First");
    expect(app.toasts).toEqual(["no such message"]);

    click(target, "Second");
    target.querySelector<HTMLButtonElement>(".bar .btn")!.click();
    await shown(target);
    pending.get(2)!.resolve(message(2, "Second"));
    const after = await shown(target);
    expect(after.subject).toBeNull();
    expect(app.toasts).toEqual(["no such message", "cleared 2 messages"]);
  });

  it("a failing Clear all keeps the reader and says why", async () => {
    const { app, native, target, pending } = render();
    await shown(target);
    click(target, "First");
    pending.get(1)!.resolve(message(1, "First"));
    native.replies.mail_clear = failure("daemon unreachable: Connection refused (os error 111)");
    target.querySelector<HTMLButtonElement>(".bar .btn")!.click();
    expect((await shown(target)).subject).toBe("First");
    expect(app.toasts).toEqual(["daemon unreachable: Connection refused (os error 111)"]);
  });

  it("keeps the newer list when two polls answer out of order", async () => {
    vi.useFakeTimers();
    try {
      const polls = heldReplies();
      const { native, target } = render();
      native.replies.mail_list = polls.reply;
      await vi.advanceTimersByTimeAsync(MAIL_POLL_MS * 2);
      polls.answer(1, [summary(3, "Newer")]);
      await settle();
      polls.answer(0, [summary(1, "Older")]);
      const subjects = async () => {
        await shown(target);
        return [...target.querySelectorAll(".item .subject")].map((e) => e.textContent);
      };
      expect(await subjects()).toEqual(["Newer"]);
    } finally {
      vi.useRealTimers();
    }
  });
});
