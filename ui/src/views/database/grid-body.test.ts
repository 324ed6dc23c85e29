import { expect, it } from "vitest";
import { cellPosition, columnWidths, GridBody, ROW_HEIGHT } from "./grid-body";

const cells = (body: HTMLElement) =>
  [...body.querySelectorAll('[role="row"]')].map((tr) =>
    [...tr.children].map((td) =>
      [td.textContent, (td as HTMLElement).title, td.className].join("|"),
    ),
  );

it("draws values as text, NULL as a dim cell, each with its tooltip", () => {
  const body = document.createElement("div");
  new GridBody(body).draw([["<b>x</b>", null, ""]]);
  expect(cells(body)).toEqual([["<b>x</b>|<b>x</b>|td", "NULL|NULL|td null", "||td"]]);
  expect(body.querySelector("b")).toBeNull();
});

it("keeps blanks, and shows a line feed, carriage return or tab as a dim glyph", () => {
  const body = document.createElement("div");
  const value = " a  b\tc\r\nd\n";
  new GridBody(body).draw([[value, "a ", " a"]]);
  const td = body.querySelector<HTMLElement>('[role="gridcell"]')!;
  expect(td.textContent).toBe(" a  b→c␍⏎d⏎");
  expect(td.title).toBe(value);
  expect([...td.querySelectorAll(".ctl")].map((e) => e.textContent)).toEqual(["→", "␍", "⏎", "⏎"]);
  expect(cells(body)[0]!.slice(1)).toEqual(["a |a |td", " a| a|td"]);
});

it("draws again only the rows that changed, and everything when the row count changes", () => {
  const body = document.createElement("div");
  const grid = new GridBody(body);
  const rows = Array.from({ length: 120 }, (_, r) => [String(r), "a"]);
  grid.draw(rows);
  expect(body.children).toHaveLength(3); // chunks of 50, 50 and 20 rows
  const first = body.querySelector('[data-row="0"]');
  const edited = rows.slice();
  edited[101] = ["101", "B"];
  grid.draw(edited);
  expect(body.querySelector('[data-row="0"]')).toBe(first);
  expect(cells(body)[101]).toEqual(["101|101|td", "B|B|td"]);
  const td = body.querySelector('[data-row="101"]')!.children[1]!;
  expect(cellPosition(td)).toEqual({ row: 101, col: 1 });
  grid.draw([["3", null]]);
  expect(cells(body)).toEqual([["3|3|td", "NULL|NULL|td null"]]);
  expect(cellPosition(body)).toBeNull();
});

it("sizes each column to its longest text, cut where cells are", () => {
  const { template } = columnWidths(
    ["id", "name"],
    [
      ["1", null],
      ["22", "x".repeat(500)],
    ],
  );
  expect(template).toBe("min(calc(2ch + 21px), 340px) min(calc(60ch + 21px), 340px)");
});

it("adds the rows given after those drawn, filling the last chunk first", () => {
  const body = document.createElement("div");
  const grid = new GridBody(body);
  const rows = Array.from({ length: 127 }, (_, r) => [String(r)]);
  grid.draw(rows.slice(0, 27));
  const first = body.querySelector('[data-row="0"]');
  const edited = rows.slice();
  edited[3] = ["three"]; // an edit that arrives with the next chunk
  grid.draw(edited.slice(0, 77));
  grid.draw(edited);
  expect(body.querySelector('[data-row="0"]')).toBe(first);
  expect([...body.children].map((chunk) => chunk.childElementCount)).toEqual([50, 50, 27]);
  expect(
    [...body.children].map((chunk) => (chunk as HTMLElement).style.containIntrinsicSize),
  ).toEqual([50, 50, 27].map((n) => `auto ${n * ROW_HEIGHT}px`));
  expect(cells(body).map((row) => row[0]!.split("|")[0])).toEqual(edited.map((row) => row[0]));
  expect(
    [...body.querySelectorAll("[data-row]")].map((tr) => (tr as HTMLElement).dataset.row),
  ).toEqual(rows.map((_, r) => String(r)));
});
