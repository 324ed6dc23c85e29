import { createRawSnippet, flushSync } from "svelte";
import { afterEach, describe, expect, it } from "vitest";
import { fakeNative } from "../testing/fake-invoke";
import { mountIn, testApp, unmountAll } from "../testing/app";
import DialogProbe from "../testing/DialogProbe.svelte";
import { CHUNK } from "../lib/chunked-rows.svelte";
import DataTable from "./DataTable.svelte";

afterEach(unmountAll);

const app = () => testApp(fakeNative());

describe("Dialog", () => {
  function open(onescape?: () => void) {
    const closed: number[] = [];
    const target = mountIn(app(), DialogProbe, { onclose: () => closed.push(1), onescape });
    const opener = target.querySelector<HTMLButtonElement>(".opener")!;
    opener.focus();
    opener.click();
    flushSync();
    return { target, opener, closed };
  }

  it("takes the focus to its first field, and gives it back when it closes", () => {
    const { target, opener, closed } = open();
    const card = target.querySelector('[role="dialog"]')!;
    expect(card.getAttribute("aria-modal")).toBe("true");
    expect(card.getAttribute("aria-label")).toBe("Probe");
    expect(document.activeElement).toBe(target.querySelector(".field"));
    (card as HTMLElement).click(); // a click on the card is not a click on the backdrop
    expect(closed).toEqual([]);
    target.querySelector<HTMLElement>(".overlay")!.click();
    flushSync();
    expect(closed).toEqual([1]);
    expect(target.querySelector('[role="dialog"]')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it.each([
    { handled: true, reachesWindow: false },
    { handled: false, reachesWindow: true },
  ])("Escape with its own handler $handled reaches the window: $reachesWindow", (c) => {
    const escaped: number[] = [];
    const { target } = open(c.handled ? () => escaped.push(1) : undefined);
    let seen = false;
    const listener = () => (seen = true);
    window.addEventListener("keydown", listener);
    target
      .querySelector(".field")!
      .dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    window.removeEventListener("keydown", listener);
    expect(seen).toBe(c.reachesWindow);
    expect(escaped).toEqual(c.handled ? [1] : []);
  });
});

describe("DataTable", () => {
  const row = createRawSnippet((item: () => { id: string }) => ({
    render: () => `<tr><td>${item().id}</td></tr>`,
  }));

  it.each([
    { rows: [], loading: true, text: "Loading…", count: 0 },
    { rows: [], loading: false, text: "No rows.", count: 0 },
    { rows: [{ id: "a" }, { id: "b" }], loading: true, text: "Nameab", count: 2 },
  ])("rows $rows.length, loading $loading", ({ rows, loading, text, count }) => {
    const target = mountIn(app(), DataTable<{ id: string }>, {
      columns: ["Name"],
      rows,
      key: (r: { id: string }) => r.id,
      row,
      loading,
      empty: "No rows.",
    });
    expect(target.textContent?.replace(/\s+/g, "")).toBe(text.replace(/\s+/g, ""));
    expect(target.querySelectorAll("tbody tr")).toHaveLength(count);
  });
  it.each([
    { grid: undefined, loading: false, text: "No rows.", role: null },
    { grid: undefined, loading: true, text: "Loading…", role: null },
    { grid: "1fr 2fr", loading: false, text: "No rows.", role: "cell" },
    { grid: "1fr 2fr", loading: true, text: "Loading…", role: "cell" },
  ])(
    "with emptyRow, grid $grid, loading $loading: one body row across every column, under the header",
    ({ grid, loading, text, role }) => {
      const props = $state({
        columns: ["Name", "Size"],
        rows: [] as { id: string }[],
        key: (r: { id: string }) => r.id,
        row,
        loading,
        empty: "No rows.",
        emptyRow: true,
        grid,
      });
      const target = mountIn(app(), DataTable<{ id: string }>, props);
      const body = () =>
        [...target.querySelectorAll("tbody td")].map((td) => [
          td.textContent?.trim(),
          (td as HTMLTableCellElement).colSpan,
          td.getAttribute("role"),
        ]);
      expect([...target.querySelectorAll("th")].map((th) => th.textContent)).toEqual([
        "Name",
        "Size",
      ]);
      expect(target.querySelectorAll("tbody tr")).toHaveLength(1);
      expect(body()).toEqual([[text, 2, role]]);

      props.rows = [{ id: "a" }];
      flushSync();
      expect(body()).toEqual([["a", 1, null]]);
      props.rows = [];
      flushSync();
      expect(body()).toEqual([[text, 2, role]]);
    },
  );
  it("as a grid draws the first screen at once and the rest in later frames, in order", async () => {
    const rows = Array.from({ length: 130 }, (_, i) => ({ id: `r${i}` }));
    const gridRow = createRawSnippet((item: () => { id: string }) => ({
      render: () => `<tr data-id="${item().id}"><td>${item().id}</td></tr>`,
    }));
    const target = mountIn(app(), DataTable<{ id: string }>, {
      columns: ["Name"],
      rows,
      key: (r: { id: string }) => r.id,
      row: gridRow,
      grid: "1fr",
      rowHeight: 48,
    });
    const drawn = () =>
      [...target.querySelectorAll("tbody tr")].map((r) => r.getAttribute("data-id"));
    const first = Math.ceil(window.innerHeight / 48) + 2;
    expect(drawn()).toEqual(rows.slice(0, first).map((r) => r.id));
    expect(target.querySelector("table")?.getAttribute("role")).toBe("table");
    expect(target.querySelector("th")?.getAttribute("role")).toBe("columnheader");
    for (let frame = 0; frame < 10 && drawn().length < rows.length; frame++) {
      await new Promise((done) => requestAnimationFrame(done));
      flushSync();
      expect(drawn().length - first).toBeLessThanOrEqual((frame + 1) * CHUNK);
    }
    expect(drawn()).toEqual(rows.map((r) => r.id));
  });
});
