import { describe, expect, it } from "vitest";
import { manualUpdateCheck } from "./update-check";

describe("manualUpdateCheck", () => {
  it.each([
    ["nothing offered", async () => null, ["You're on the latest version."]],
    ["an update offered (the update bar answers)", async () => ({ rid: 7, version: "1.12.5" }), []],
    [
      "a failing check",
      () => Promise.reject("manifest unreachable"),
      ["Update check failed: manifest unreachable"],
    ],
  ])("%s", async (_, reply, toasts) => {
    const shown: string[] = [];
    const asked: string[] = [];
    await manualUpdateCheck(
      (cmd) => {
        asked.push(cmd);
        return reply();
      },
      (text) => void shown.push(text),
    );
    expect(asked).toEqual(["plugin:updater|check"]);
    expect(shown).toEqual(toasts);
  });
});
