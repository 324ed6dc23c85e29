// The one way a button shows that its call runs. A `disabled` button drops
// the keyboard focus to the page's body, so a busy one stays focusable: it
// is marked `aria-disabled` (announced and drawn as disabled, see app.css)
// and ignores presses, by pointer or key, until its call ends.
import type { Attachment } from "svelte/attachments";

/** Swallows a press of a busy button before any handler of the page sees it. */
function ignore(event: Event): void {
  event.preventDefault();
  event.stopImmediatePropagation();
}

/** An attachment: the element is busy while `on` holds (`{@attach busyWhile(flag)}`). */
export function busyWhile(on: boolean): Attachment<HTMLElement> {
  return (node) => {
    if (!on) return;
    node.setAttribute("aria-disabled", "true");
    node.addEventListener("click", ignore, { capture: true });
    return () => {
      node.removeAttribute("aria-disabled");
      node.removeEventListener("click", ignore, { capture: true });
    };
  };
}
