import { describe, expect, it } from "vitest";
import { SelectPick } from "./select-pick";

type Step =
  | ["key", string]
  | ["alt", string]
  | ["pointer"]
  | ["change", string]
  | ["leave"]
  | ["shown", string];

/** Runs the steps on a select showing "7.4"; a change first moves the value, as the engine does. */
function run(steps: Step[]): string[] {
  let value = "7.4";
  const reported: string[] = [];
  const pick = new SelectPick(
    () => value,
    (v) => reported.push(v),
  );
  pick.shown();
  for (const step of steps) {
    if (step[0] === "key") pick.keyDown(step[1], false);
    else if (step[0] === "alt") pick.keyDown(step[1], true);
    else if (step[0] === "pointer") pick.pointerDown();
    else if (step[0] === "change") ((value = step[1]), pick.changed());
    else if (step[0] === "leave") pick.left();
    else ((value = step[1]), pick.shown());
  }
  return reported;
}

describe("SelectPick", () => {
  it.each<[string, Step[], string[]]>([
    [
      "arrows on the closed select wait for Enter, then one report",
      [
        ["key", "ArrowDown"],
        ["change", "8.2"],
        ["key", "ArrowDown"],
        ["change", "8.3"],
        ["key", "Enter"],
      ],
      ["8.3"],
    ],
    [
      "leaving the select confirms the value reached",
      [["key", "ArrowDown"], ["change", "8.2"], ["key", "Tab"], ["leave"]],
      ["8.2"],
    ],
    [
      "walking back to the shown value sends nothing",
      [["key", "ArrowDown"], ["change", "8.2"], ["key", "ArrowUp"], ["change", "7.4"], ["leave"]],
      [],
    ],
    [
      "type-ahead letters are held too",
      [
        ["key", "8"],
        ["change", "8.2"],
        ["key", "Enter"],
      ],
      ["8.2"],
    ],
    [
      "a pick in the list opened by pointer is meant at once",
      [["pointer"], ["change", "8.2"]],
      ["8.2"],
    ],
    [
      "a pick in the list opened by Space or Alt+Down is meant at once",
      [
        ["key", " "],
        ["change", "8.2"],
        ["alt", "ArrowDown"],
        ["change", "8.3"],
      ],
      ["8.2", "8.3"],
    ],
    [
      "a change with no key before it (a script's pick) is meant at once",
      [["change", "8.2"]],
      ["8.2"],
    ],
    [
      "Enter and the leaving after it report once",
      [["key", "ArrowDown"], ["change", "8.2"], ["key", "Enter"], ["key", "Enter"], ["leave"]],
      ["8.2"],
    ],
    [
      "a pointer pick, then leaving, reports once",
      [["pointer"], ["change", "8.2"], ["leave"]],
      ["8.2"],
    ],
    [
      "after Enter (which opens the list in WebKitGTK) a pick in the list is meant at once",
      [
        ["key", "ArrowDown"],
        ["change", "8.2"],
        ["key", "Enter"],
        ["change", "8.3"],
      ],
      ["8.2", "8.3"],
    ],
    ["a value the app puts in is no pick", [["shown", "8.3"], ["leave"], ["key", "Enter"]], []],
    [
      "after the app shows the reported value, a later pick is new against it",
      [
        ["pointer"],
        ["change", "8.2"],
        ["shown", "8.2"],
        ["key", "ArrowUp"],
        ["change", "7.4"],
        ["leave"],
      ],
      ["8.2", "7.4"],
    ],
  ])("%s", (_, steps, want) => {
    expect(run(steps)).toEqual(want);
  });
});
