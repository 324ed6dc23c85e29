import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { systemClock } from "./clock";
import { errorText, NO_REASON, SHOWN_CHARS, shownText, Toast } from "./toast.svelte";

describe("toast", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // [time of the check, toast shown then]
  const cases: { name: string; calls: [number, string][]; seen: [number, string | null][] }[] = [
    {
      name: "one text lasts 2600 ms",
      calls: [[0, "daemon started"]],
      seen: [
        [2599, "daemon started"],
        [2600, null],
      ],
    },
    {
      name: "the first timer clears a second text shown 2000 ms later",
      calls: [
        [0, "first"],
        [2000, "second"],
      ],
      seen: [
        [2000, "second"],
        [2599, "second"],
        [2600, null],
        [4600, null],
      ],
    },
    { name: "an empty text shows no toast", calls: [[0, ""]], seen: [[0, ""]] },
  ];
  it.each(cases)("$name", async ({ calls, seen }) => {
    const toast = new Toast(systemClock);
    const notify = toast.show;
    const events = [
      ...calls.map(([at, text]) => ({ at, run: () => notify(text) })),
      ...seen.map(([at, shown]) => ({
        at,
        run: () => expect(toast.text || null).toBe(shown || null),
      })),
    ].sort((a, b) => a.at - b.at);
    let now = 0;
    for (const event of events) {
      await vi.advanceTimersByTimeAsync(event.at - now);
      now = event.at;
      event.run();
    }
  });

  it("shows at most SHOWN_CHARS of a long text and keeps the whole of it", () => {
    const toast = new Toast(systemClock);
    const long = "x".repeat(1024 * 1024);
    toast.show(long);
    expect(toast.text).toBe(long);
    expect(toast.shown).toBe("x".repeat(SHOWN_CHARS) + "…");
    toast.show("daemon started");
    expect(toast.shown).toBe("daemon started");
    expect(shownText("y".repeat(SHOWN_CHARS))).toBe("y".repeat(SHOWN_CHARS));
  });

  // a failure's text as shown: unchanged, unless there is nothing to show
  it.each([
    [
      "daemon unreachable: Connection refused (os error 111)",
      "daemon unreachable: Connection refused (os error 111)",
    ],
    ["", NO_REASON],
    [" \n\t", NO_REASON],
    ["  leading blanks kept", "  leading blanks kept"],
    [null, "null"],
  ])("errorText(%j) is %j", (reason, shown) => {
    expect(errorText(reason)).toBe(shown);
  });
});
