// Draws the result grid's rows with plain DOM calls, in one pass: 500 rows
// of 20 columns are 10,000 cells, and a reactive block per cell costs more
// than the whole drawing. Values are set as text, never as HTML.
//
// Rows have one fixed height and every column a width fixed beforehand, so
// the rows are laid out in chunks that the browser skips while they are
// off screen (`content-visibility: auto`) without the scroll height changing.
// A long result is handed over a screenful first and the rest in later
// frames (`ChunkedRows`): rows given after those drawn are added at the end.
import type { Cell } from "../../lib/types";

/** Rows per chunk. */
export const CHUNK = 50;
/**
 * Rows handed over a step after the first screen: all the rest of a result,
 * which holds at most 500 rows (the native side's cap) and costs little to
 * draw.
 */
export const DRAW_STEP = 500;
/** A row's height in px: 18px line, 5px padding above and below, 1px border. */
export const ROW_HEIGHT = 29;
// Cells hold at most 320px of text plus 10px of padding on either side.
const CELL_MAX = "340px";

/**
 * Column widths from the longest text of each column, in `ch` of the grid's
 * monospace font, capped where cells are cut.
 */
export function columnWidths(
  columns: readonly string[],
  rows: readonly (readonly Cell[])[],
): { template: string; total: string } {
  const longest = columns.map((name) => name.length);
  for (const row of rows) {
    for (let c = 0; c < longest.length; c++) {
      const length = (row[c] ?? "NULL").length;
      if (length > longest[c]!) longest[c] = length;
    }
  }
  const widths = longest.map((n) => `min(calc(${Math.min(n, 60)}ch + 21px), ${CELL_MAX})`);
  return { template: widths.join(" "), total: `calc(${widths.join(" + ") || "0px"})` };
}

/** The glyphs a one-line cell shows for a line feed, a carriage return and a tab. */
const CONTROL_GLYPHS: Readonly<Record<string, string>> = { "\n": "⏎", "\r": "␍", "\t": "→" };

/**
 * Puts `value` into a one-line cell as text: blanks as they are, and a line
 * feed, carriage return or tab as a dim glyph of its own.
 */
export function showValue(cell: HTMLElement, value: string): void {
  if (!/[\n\r\t]/.test(value)) {
    cell.textContent = value;
    return;
  }
  for (const part of value.split(/([\n\r\t])/)) {
    const glyph = CONTROL_GLYPHS[part];
    if (glyph === undefined) {
      if (part !== "") cell.append(part);
      continue;
    }
    const mark = document.createElement("span");
    mark.className = "ctl";
    mark.textContent = glyph;
    cell.append(mark);
  }
}

function drawRow(row: readonly Cell[], index: number): HTMLDivElement {
  const tr = document.createElement("div");
  tr.className = "tr";
  tr.setAttribute("role", "row");
  tr.dataset.row = String(index);
  for (const value of row) {
    const td = document.createElement("div");
    td.setAttribute("role", "gridcell");
    // reached by the arrow keys: the grid has one tab stop (ResultGrid)
    td.tabIndex = -1;
    if (value === null) {
      td.className = "td null";
      td.textContent = "NULL";
      td.title = "NULL";
    } else {
      td.className = "td";
      showValue(td, value);
      td.title = value;
    }
    tr.appendChild(td);
  }
  return tr;
}

/**
 * The grid's body: draws rows, and draws again only the rows that changed.
 * Rows given after the ones drawn (the next chunk of a long result) are
 * added at the end.
 */
export class GridBody {
  private elements: HTMLDivElement[] = [];
  private drawn: readonly (readonly Cell[])[] | null = null;

  constructor(private readonly body: HTMLElement) {}

  draw(rows: readonly (readonly Cell[])[]): void {
    const previous = this.drawn;
    this.drawn = rows;
    if (previous === null || rows.length < previous.length) {
      this.elements = [];
      this.body.replaceChildren();
    } else {
      previous.forEach((row, r) => {
        if (row === rows[r]) return;
        const element = drawRow(rows[r]!, r);
        this.elements[r]!.replaceWith(element);
        this.elements[r] = element;
      });
    }
    this.append(rows);
  }

  /** Draws the rows past those drawn, filling the last chunk first. */
  private append(rows: readonly (readonly Cell[])[]): void {
    let start = this.elements.length;
    if (start === rows.length) return;
    const added = rows.slice(start).map((row, i) => drawRow(row, start + i));
    this.elements.push(...added);
    const last = this.body.lastElementChild as HTMLElement | null;
    const room = last === null ? 0 : (CHUNK - (start % CHUNK)) % CHUNK;
    if (last !== null && room > 0) {
      last.append(...added.slice(0, room));
      last.style.containIntrinsicSize = `auto ${last.childElementCount * ROW_HEIGHT}px`;
      start += room;
    }
    const fragment = document.createDocumentFragment();
    for (; start < rows.length; start += CHUNK) {
      const chunk = document.createElement("div");
      chunk.className = "chunk";
      const count = Math.min(CHUNK, rows.length - start);
      chunk.style.containIntrinsicSize = `auto ${count * ROW_HEIGHT}px`;
      chunk.append(...this.elements.slice(start, start + count));
      fragment.appendChild(chunk);
    }
    this.body.appendChild(fragment);
  }
}

/** The cell element at a row and column, when drawn. */
export function cellAt(body: HTMLElement, row: number, col: number): HTMLElement | null {
  const tr = body.querySelector<HTMLElement>(`[role="row"][data-row="${row}"]`);
  return (tr?.children[col] as HTMLElement | undefined) ?? null;
}

/** The row and column of a grid cell element, or null for anything else. */
export function cellPosition(target: Element): { row: number; col: number } | null {
  const cell = target.closest<HTMLElement>('[role="gridcell"]');
  const row = cell?.parentElement;
  if (!cell || !row?.dataset.row) return null;
  return { row: Number(row.dataset.row), col: Array.prototype.indexOf.call(row.children, cell) };
}
