import { describe, expect, it } from "vitest";
import { copyAs, REQUEST_FORMATS } from "./test-formats";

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
