import { describe, expect, it } from "vitest";
import { initialShellState } from "./shell";
import { emptySitesTableState } from "./sites-table";
import { ShellStore, SitesTableStore } from "./stores.svelte";

const fields = (o: object) =>
  Object.fromEntries(Object.keys(o).map((k) => [k, (o as Record<string, unknown>)[k]]));

describe("reactive stores", () => {
  it.each([
    ["shell", () => new ShellStore(), initialShellState],
    ["sites table", () => new SitesTableStore(), emptySitesTableState],
  ] as const)("the %s store starts as the plain initial state", (_, make, initial) => {
    const store = make() as unknown as Record<string, unknown>;
    const plain = initial() as unknown as Record<string, unknown>;
    expect(fields(Object.fromEntries(Object.keys(plain).map((k) => [k, store[k]])))).toEqual(plain);
  });
});
