import { flushSync } from "svelte";
import { afterEach, expect, it } from "vitest";
import { CHUNK, ChunkedRows } from "./chunked-rows.svelte";

const ROW = 48;
const FIRST = Math.ceil(window.innerHeight / ROW) + 2;
const ids = (from: number, count: number) => Array.from({ length: count }, (_, i) => from + i);
/** A frame and the task after it, where the next chunk is drawn. */
const frame = async () => {
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done)));
  flushSync();
};

let stop = () => {};
afterEach(() => stop());

/** A list and its chunked rows, with the first screen drawn. */
function setup(rows: number[], key = "a") {
  const state = $state({ rows, key });
  let chunked!: ChunkedRows<number>;
  stop = $effect.root(() => {
    chunked = new ChunkedRows(
      () => state.rows,
      () => ROW,
      { restart: () => state.key },
    );
  });
  flushSync();
  return { state, drawn: () => chunked.rows };
}

async function drawAll(drawn: () => number[], total: number) {
  for (let i = 0; i < total && drawn().length < total; i++) await frame();
}

it("keeps a drawn list whole when a poll brings it again, longer or shorter", async () => {
  const { state, drawn } = setup(ids(0, 130));
  expect(drawn()).toEqual(ids(0, FIRST));
  await drawAll(drawn, 130);
  expect(drawn()).toEqual(ids(0, 130));
  for (const rows of [ids(0, 130), ids(-1, 130), ids(-1, 131), ids(5, 20)]) {
    state.rows = rows;
    flushSync();
    expect(drawn()).toEqual(rows); // at once, no first screen again
  }
  state.rows = ids(0, 200);
  flushSync();
  expect(drawn().length).toBeGreaterThanOrEqual(130);
  await frame();
  expect(drawn()).toEqual(ids(0, Math.min(200, 130 + CHUNK * 2)));
});

it("starts again from the first screen only when the restart key changes", async () => {
  const { state, drawn } = setup(ids(0, 130));
  await drawAll(drawn, 130);
  state.rows = ids(0, 130).map((id) => (id === 3 ? 1000 : id)); // an edit: same key
  flushSync();
  expect(drawn()).toHaveLength(130);
  state.rows = ids(500, 130);
  state.key = "b"; // a new result
  flushSync();
  expect(drawn()).toEqual(ids(500, FIRST));
  await frame();
  expect(drawn()).toEqual(ids(500, FIRST + CHUNK));
  await drawAll(drawn, 130);
  expect(drawn()).toEqual(ids(500, 130));
});
