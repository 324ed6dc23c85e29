import { describe, expect, it } from "vitest";
import { editorKey, moveFor, nextCell, type CellAt, type GridKey } from "./grid-keys";

// 500 rows of 4 columns, 10 rows to a screen
const size = { rows: 500, cols: 4, pageRows: 10 };
const at = (row: number, col: number): CellAt => ({ row, col });

describe("moveFor", () => {
  it.each<[string, GridKey, CellAt, CellAt | null]>([
    ["Down", { key: "ArrowDown" }, at(5, 2), at(6, 2)],
    ["Up at the top stays", { key: "ArrowUp" }, at(0, 2), at(0, 2)],
    ["Right at the row's end stays", { key: "ArrowRight" }, at(5, 3), at(5, 3)],
    ["Left", { key: "ArrowLeft" }, at(5, 3), at(5, 2)],
    ["Home: the row's first cell", { key: "Home" }, at(7, 2), at(7, 0)],
    ["End: the row's last cell", { key: "End" }, at(7, 1), at(7, 3)],
    ["Ctrl+Home: the grid's first cell", { key: "Home", ctrlKey: true }, at(7, 2), at(0, 0)],
    ["Ctrl+End: the grid's last cell", { key: "End", ctrlKey: true }, at(7, 1), at(499, 3)],
    ["⌘+End as Ctrl+End", { key: "End", metaKey: true }, at(0, 0), at(499, 3)],
    ["PageDown: a screenful down", { key: "PageDown" }, at(7, 1), at(17, 1)],
    ["PageDown near the end: the last row", { key: "PageDown" }, at(495, 1), at(499, 1)],
    ["PageUp near the top: the first row", { key: "PageUp" }, at(4, 2), at(0, 2)],
    ["Ctrl+Down is left to the page", { key: "ArrowDown", ctrlKey: true }, at(1, 1), null],
    ["Alt+Home is left to the page", { key: "Home", altKey: true }, at(1, 1), null],
    ["another key moves nothing", { key: "a" }, at(1, 1), null],
  ])("%s", (_, key, from, want) => {
    expect(moveFor(key, from, size)).toEqual(want);
  });

  it("a page of no rows still moves one, and an empty grid moves nothing", () => {
    expect(moveFor({ key: "PageDown" }, at(0, 0), { ...size, pageRows: 0 })).toEqual(at(1, 0));
    expect(moveFor({ key: "ArrowDown" }, at(0, 0), { rows: 0, cols: 3, pageRows: 5 })).toBeNull();
  });
});

describe("editorKey", () => {
  it.each<[string, GridKey, CellAt, ReturnType<typeof editorKey>]>([
    ["Enter saves and stays", { key: "Enter" }, at(2, 1), { kind: "save", focus: at(2, 1) }],
    ["Shift+Enter is a line break", { key: "Enter", shiftKey: true }, at(2, 1), null],
    ["Escape cancels and stays", { key: "Escape" }, at(2, 1), { kind: "cancel", focus: at(2, 1) }],
    ["Tab saves and goes right", { key: "Tab" }, at(2, 1), { kind: "save", focus: at(2, 2) }],
    [
      "Tab at a row's end: the next row",
      { key: "Tab" },
      at(2, 3),
      { kind: "save", focus: at(3, 0) },
    ],
    [
      "Shift+Tab at a row's start: the row above's end",
      { key: "Tab", shiftKey: true },
      at(2, 0),
      { kind: "save", focus: at(1, 3) },
    ],
    ["Tab at the last cell stays", { key: "Tab" }, at(499, 3), { kind: "save", focus: at(499, 3) }],
    [
      "Shift+Tab at the first cell stays",
      { key: "Tab", shiftKey: true },
      at(0, 0),
      { kind: "save", focus: at(0, 0) },
    ],
    ["Ctrl+Tab is left to the page", { key: "Tab", ctrlKey: true }, at(2, 1), null],
    ["a letter is typed", { key: "x" }, at(2, 1), null],
    ["an arrow moves the caret", { key: "ArrowDown" }, at(2, 1), null],
  ])("%s", (_, key, from, want) => {
    expect(editorKey(key, from, size)).toEqual(want);
  });

  it("nextCell walks a one-column grid down its rows", () => {
    const column = { rows: 3, cols: 1, pageRows: 10 };
    expect(nextCell(at(0, 0), column, false)).toEqual(at(1, 0));
    expect(nextCell(at(2, 0), column, false)).toEqual(at(2, 0));
    expect(nextCell(at(1, 0), column, true)).toEqual(at(0, 0));
  });
});
