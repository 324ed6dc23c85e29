// A select's options drawn as plain elements in one step, with the given
// value selected: a table of 500 rows with two selects each would otherwise
// keep a reactive block per option.
import type { Attachment } from "svelte/attachments";

/** An option's value and, when it differs, its label. */
export type Choice = string | { value: string; label: string };

// What was last drawn into each select: its choices and the value selected.
const drawn = new WeakMap<HTMLSelectElement, { key: string; value: string }>();

/**
 * Gives the select the options `choices` and selects `value`. Options that
 * are already the same are left in place, and the selection is set only when
 * the options or `value` changed, so redrawing the same site leaves an open
 * list and the user's pending pick alone. True when it set the selection.
 */
export function fillOptions(select: HTMLSelectElement, choices: Choice[], value: string): boolean {
  const key = JSON.stringify(choices);
  const last = drawn.get(select);
  if (last?.key !== key) {
    const doc = select.ownerDocument;
    const list = doc.createDocumentFragment();
    for (const choice of choices) {
      const option = doc.createElement("option");
      if (typeof choice === "string") {
        option.textContent = choice;
      } else {
        option.value = choice.value;
        option.textContent = choice.label;
      }
      list.append(option);
    }
    select.replaceChildren(list);
  }
  const set = last?.key !== key || last.value !== value;
  if (set) select.value = value;
  drawn.set(select, { key, value });
  return set;
}

/**
 * `{@attach options(choices, value, shown)}`: draws again whenever either
 * changes; `shown` is told when the selection was set.
 */
export function options(
  choices: Choice[],
  value: string,
  shown?: (select: HTMLSelectElement) => void,
): Attachment<HTMLSelectElement> {
  return (select) => {
    if (fillOptions(select, choices, value)) shown?.(select);
  };
}
