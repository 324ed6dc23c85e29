// A poll replaces its whole list, but rows that did not change keep their
// previous record, and a list in which nothing changed is the previous list
// itself: the components then have nothing to draw again.

function sameRecord(a: object, b: object): boolean {
  const ak = Object.keys(a);
  if (ak.length !== Object.keys(b).length) return false;
  for (const key of ak) {
    if ((a as Record<string, unknown>)[key] !== (b as Record<string, unknown>)[key]) return false;
  }
  return true;
}

/**
 * `next`, with every record that equals (member by member) the previous
 * record of the same key replaced by that previous record; `previous`
 * itself when both hold the same records in the same order.
 */
export function reuseRows<T extends object>(
  previous: readonly T[],
  next: readonly T[],
  keyOf: (row: T, index: number) => unknown,
): readonly T[] {
  const byKey = new Map<unknown, T>();
  previous.forEach((row, i) => byKey.set(keyOf(row, i), row));
  let changed = previous.length !== next.length;
  const rows = next.map((row, i) => {
    const old = byKey.get(keyOf(row, i));
    const kept = old !== undefined && sameRecord(old, row) ? old : row;
    if (kept !== previous[i]) changed = true;
    return kept;
  });
  return changed ? rows : previous;
}

export const byId = (row: { id: number }) => row.id;
export const byIndex = (_: unknown, index: number) => index;
