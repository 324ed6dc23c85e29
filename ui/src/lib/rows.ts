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
  previous: T[],
  next: T[],
  keyOf: (row: T, index: number) => unknown,
): T[] {
  const byKey = new Map<unknown, T>();
  previous.forEach((row, i) => byKey.set(keyOf(row, i), row));
  let changed = previous.length !== next.length;
  const rows = next.map((row, i) => {
    const key = keyOf(row, i);
    const old = byKey.get(key);
    byKey.delete(key); // a record is kept once, even when the key repeats
    const kept = old !== undefined && sameRecord(old, row) ? old : row;
    if (kept !== previous[i]) changed = true;
    return kept;
  });
  return changed ? rows : previous;
}

export const byId = (row: { id: number }) => row.id;
export const byIndex = (_: unknown, index: number) => index;

const keys = new WeakMap<object, number>();
let lastKey = 0;

/**
 * A key for drawing a row: the same for as long as its record is kept, and
 * different for every record, so that repeated ids from the native side
 * never make two rows share a key.
 */
export function rowKey(row: object): number {
  let key = keys.get(row);
  if (key === undefined) keys.set(row, (key = ++lastKey));
  return key;
}
