import { describe, expect, it } from "vitest";
import { copyAs, REQUEST_FORMATS } from "./test-formats";
import { LatestReply, OpenRow } from "./guards";

describe("open row", () => {
  it("drops replies of a row the user has left, even if opened again", () => {
    const open = new OpenRow<number>();
    const first = open.choose(1);
    expect(open.holds(first)).toBe(true);
    const second = open.choose(2);
    expect(open.holds(first)).toBe(false);
    expect(open.holds(second)).toBe(true);
    open.choose(null);
    expect(open.key).toBeNull();
    expect(open.holds(second)).toBe(false);
    const again = open.choose(2);
    expect(open.holds(second)).toBe(false);
    expect(open.holds(again)).toBe(true);
    expect(open.key).toBe(2);
  });
});

describe("latest reply", () => {
  it.each<[string, number[], boolean[]]>([
    ["in order", [1, 2, 3], [true, true, true]],
    ["overtaken", [2, 1, 3], [true, false, true]],
    ["the newest first", [3, 2, 1], [true, false, false]],
  ])("%s", (_, arrival, applied) => {
    const order = new LatestReply();
    const tickets = [order.issue(), order.issue(), order.issue()];
    expect(arrival.map((n) => order.accept(tickets[n - 1]))).toEqual(applied);
  });
});

describe("copy as", () => {
  it("asks for the format word, copies its text and says so", async () => {
    const asked: string[] = [];
    const copied: string[] = [];
    const message = await copyAs(
      async (format) => (asked.push(format), `text for ${format}`),
      async (text) => void copied.push(text),
      REQUEST_FORMATS[1].format,
    );
    expect([asked, copied, message]).toEqual([["http"], ["text for http"], "Copied as http"]);
  });

  it.each([
    ["the command fails", () => Promise.reject("daemon unreachable: refused"), true],
    ["the clipboard refuses", () => Promise.resolve("curl -X GET"), false],
  ])("shows the failure's text when %s", async (_, reply, clipboardWorks) => {
    const message = await copyAs(
      reply,
      async () => {
        if (!clipboardWorks) throw "NotAllowedError: Write permission denied.";
      },
      "curl",
    );
    expect(message).toBe(
      clipboardWorks ? "daemon unreachable: refused" : "NotAllowedError: Write permission denied.",
    );
  });
});
