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

  it("skips polls while one waits; keeps the newer list when Clear all's reload overtakes it", async () => {
    vi.useFakeTimers();
    try {
      const polls = heldReplies();
      const { native, target } = render();
      await shown(target);
      native.replies.mail_list = polls.reply;
      await vi.advanceTimersByTimeAsync(MAIL_POLL_MS * 3);
      expect(polls.count).toBe(1);
      target.querySelector<HTMLButtonElement>(".bar .btn")!.click();
      await settle();
      expect(polls.count).toBe(2);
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

describe("a megabyte without a break", () => {
  const blob = "QUJD".repeat(256 * 1024); // 1 MiB of base64, not one break
  const huge = { ...summary(1, blob), from: blob + "@example.test", to: [blob] };

  function mountWith(native: ReturnType<typeof fakeNative>) {
    const app = testApp(native);
    app.shell.running = true;
    return mountIn(app, MailView, {});
  }

  it("is cut in the list and the headers and shown whole, in pieces, in the body", async () => {
    const native = fakeNative({
      mail_list: [huge],
      mail_get: { ...huge, received_at: blob, text: blob, html: null, raw: blob + blob },
    });
    const target = mountWith(native);
    await settle();
    flushSync();
    const item = target.querySelector<HTMLButtonElement>(".item")!;
    for (const part of [".from", ".subject"])
      expect(item.querySelector(part)!.textContent).toBe(blob.slice(0, 200) + "…");
    expect(item.querySelector(".to")!.textContent).toBe("to " + blob.slice(0, 200) + "…");

    item.click();
    await settle();
    flushSync();
    const headers = [...target.querySelectorAll(".reader dd, .reader .received")];
    expect(headers.map((h) => h.textContent)).toEqual(Array(4).fill(blob.slice(0, 1000) + "…"));
    const body = target.querySelector<HTMLElement>(".reader .body pre")!;
    // the text part set as the raw source is: in the monospace font
    expect(body.className).toContain("raw");
    expect(body.children.length).toBe(64);
    expect(body.textContent).toBe(blob);

    const raw = [...target.querySelectorAll<HTMLButtonElement>(".tabs .btn")].at(-1)!;
    raw.click();
    flushSync();
    const source = target.querySelector<HTMLElement>(".reader .body pre")!;
    expect([source.children.length, source.textContent === blob + blob]).toEqual([128, true]);
  });

  it("keeps an ordinary text part in the text font, as one text", async () => {
    const native = fakeNative({ mail_list: [summary(1, "Hello")], mail_get: message(1, "Hello") });
    const target = mountWith(native);
    await settle();
    flushSync();
    target.querySelector<HTMLButtonElement>(".item")!.click();
    await settle();
    flushSync();
    const body = target.querySelector<HTMLElement>(".reader .body pre")!;
    expect([body.className.includes("text"), body.children.length, body.textContent]).toEqual([
      true,
      0,
      "body of Hello",
    ]);
  });
});
