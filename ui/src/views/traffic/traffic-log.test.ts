import { describe, expect, it } from "vitest";
import { appOver, CLIPBOARD_REFUSAL } from "../../testing/app";
import { failure, type Reply } from "../../testing/fake-invoke";
import { RequestsState } from "../requests/requests.svelte";
import { REQUEST_FORMATS } from "./test-formats";

/** Both traffic views copy as a test the same way; the Requests view stands for both. */
function log(toTest: Reply, refuses = false) {
  const t = appOver({ request_to_test: toTest });
  t.refuses = refuses;
  return { t, view: new RequestsState(t.app, null) };
}

describe("copy as", () => {
  it("asks for the format word, copies its text and says so", async () => {
    const { t, view } = log(({ format }: { format?: unknown }) => `text for ${format}`);
    await view.copyAs(1, REQUEST_FORMATS[1].format);
    const asked = t.native.calls.map((c) => c.args.format);
    expect([asked, t.app.copied, view.message]).toEqual([
      ["http"],
      ["text for http"],
      "Copied as http",
    ]);
  });

  it.each([
    [
      "the command fails",
      failure("daemon unreachable: refused"),
      false,
      "daemon unreachable: refused",
    ],
    ["the clipboard refuses", "curl -X GET", true, CLIPBOARD_REFUSAL],
  ])("shows the failure's text when %s", async (_, reply, refuses, shown) => {
    const { view } = log(reply, refuses);
    await view.copyAs(1, "curl");
    expect(view.message).toBe(shown);
  });
});
