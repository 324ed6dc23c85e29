// The result grid's keys, as plain rules: where a key moves the focus among
// the cells, and what a key in a cell's editor does. The grid component
// applies them to its elements.

/** A cell by its row and column, from 0. */
export interface CellAt {
  row: number;
  col: number;
}

/** The grid's extent: its rows and columns, and how many rows a page scroll moves. */
export interface GridSize {
  rows: number;
  cols: number;
  pageRows: number;
}

/** The parts of a key press the grid reads. */
export interface GridKey {
  key: string;
  shiftKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

const clamp = (n: number, last: number) => Math.max(0, Math.min(last, n));

/**
 * Where `key` moves the focus from `at`, or null for a key that moves nothing.
 * Home and End go to the row's first and last cell, with Ctrl (or ⌘) to the
 * grid's first and last; PageUp and PageDown move a screenful of rows.
 */
export function moveFor(key: GridKey, at: CellAt, size: GridSize): CellAt | null {
  if (size.rows === 0 || size.cols === 0 || key.altKey) return null;
  const lastRow = size.rows - 1;
  const lastCol = size.cols - 1;
  const whole = key.ctrlKey === true || key.metaKey === true;
  const to = (row: number, col: number) => ({ row: clamp(row, lastRow), col: clamp(col, lastCol) });
  switch (key.key) {
    case "ArrowUp":
      return whole ? null : to(at.row - 1, at.col);
    case "ArrowDown":
      return whole ? null : to(at.row + 1, at.col);
    case "ArrowLeft":
      return whole ? null : to(at.row, at.col - 1);
    case "ArrowRight":
      return whole ? null : to(at.row, at.col + 1);
    case "Home":
      return whole ? to(0, 0) : to(at.row, 0);
    case "End":
      return whole ? to(lastRow, lastCol) : to(at.row, lastCol);
    case "PageUp":
      return whole ? null : to(at.row - Math.max(1, size.pageRows), at.col);
    case "PageDown":
      return whole ? null : to(at.row + Math.max(1, size.pageRows), at.col);
    default:
      return null;
  }
}

/**
 * The cell after `at` in reading order (before it, `back`), or `at` itself
 * at the grid's end.
 */
export function nextCell(at: CellAt, size: GridSize, back: boolean): CellAt {
  const index = at.row * size.cols + at.col + (back ? -1 : 1);
  if (index < 0 || index >= size.rows * size.cols) return at;
  return { row: Math.floor(index / size.cols), col: index % size.cols };
}

/**
 * What a key does in the editor of the cell `at`: "save" (Enter, Tab and
 * Shift+Tab) or "cancel" (Escape), each with the cell that takes the focus
 * after; null for a key the editor keeps, such as Shift+Enter, which puts a
 * line break into the value.
 */
export type EditorKeyAction = { kind: "save" | "cancel"; focus: CellAt };

export function editorKey(key: GridKey, at: CellAt, size: GridSize): EditorKeyAction | null {
  if (key.key === "Enter" && !key.shiftKey) return { kind: "save", focus: at };
  if (key.key === "Escape") return { kind: "cancel", focus: at };
  if (key.key === "Tab" && !key.ctrlKey && !key.altKey && !key.metaKey)
    return { kind: "save", focus: nextCell(at, size, key.shiftKey === true) };
  return null;
}
