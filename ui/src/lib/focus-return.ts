// Where the keyboard focus goes when something that held it goes away: an
// overlay closing, a field the user leaves with Escape. It goes back to the
// control that had it before, when that control can still take it; else to
// the shown view's landing, its heading (or, with no view shown, the first
// control of the content).

/** The marker of the shown view's heading (set by components/PageHead.svelte). */
export const VIEW_HEADING = "data-view-heading";

const CONTROLS =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The shown view's heading, or null while no view is shown. */
export function viewHeading(doc: Document = document): HTMLElement | null {
  return doc.querySelector<HTMLElement>(`[${VIEW_HEADING}]`);
}

/**
 * True when `el` is in the page, enabled and outside every inert part (one
 * that is not shown refuses the focus when given it).
 */
export function canTakeFocus(el: Element | null): el is HTMLElement {
  if (!(el instanceof HTMLElement) || !el.isConnected) return false;
  if (el === el.ownerDocument.body || el.closest("[inert]") !== null) return false;
  return (el as HTMLButtonElement).disabled !== true;
}

/** True when `el` has the focus after being given it. */
function focusOn(el: HTMLElement | null): boolean {
  if (!canTakeFocus(el)) return false;
  el.focus();
  return el.ownerDocument.activeElement === el;
}

/**
 * Puts the focus on the shown view's heading, or, with no view shown, on the
 * content's first control. True when something took it.
 */
export function focusLanding(doc: Document = document): boolean {
  if (focusOn(viewHeading(doc))) return true;
  const controls = doc.querySelector("main")?.querySelectorAll<HTMLElement>(CONTROLS) ?? [];
  return [...controls].some(focusOn);
}

/**
 * Where the focus stood when an overlay opened: the control that had it and
 * the heading of the view then shown.
 */
export interface FocusOrigin {
  opener: HTMLElement | null;
  heading: HTMLElement | null;
}

export function focusOrigin(doc: Document = document): FocusOrigin {
  const active = doc.activeElement;
  return {
    opener: active instanceof HTMLElement && active !== doc.body ? active : null,
    heading: viewHeading(doc),
  };
}

/**
 * True when the focus can go back to `origin` now: its view is still shown
 * and its opener can take the focus (the page behind an overlay is inert
 * until the overlay is gone).
 */
export function canReturn(origin: FocusOrigin, doc: Document = document): boolean {
  return viewHeading(doc) === origin.heading && canTakeFocus(origin.opener);
}

/**
 * Gives the focus back to `origin`'s opener. When another view is shown now
 * (an action led there), or the opener is gone, disabled or was none, the
 * focus goes to the view's landing instead.
 */
export function returnFocus(origin: FocusOrigin, doc: Document = document): void {
  if (viewHeading(doc) === origin.heading && focusOn(origin.opener)) return;
  focusLanding(doc);
}

/**
 * The focus across the shell's overlays: where it stood when one opened over
 * the page, given back when the last one is gone and the page takes the
 * focus again. An overlay opened in place of another (a palette command that
 * opens a dialog) keeps the first one's origin.
 */
export class OverlayFocus {
  #origin: FocusOrigin | null = null;

  constructor(private readonly doc: Document = document) {}

  /** An overlay is shown; call before it takes the focus. */
  opened(): void {
    this.#origin ??= focusOrigin(this.doc);
  }

  /** No overlay is shown any more and the page behind is no longer inert. */
  closed(): void {
    const origin = this.#origin;
    this.#origin = null;
    if (origin !== null) returnFocus(origin, this.doc);
  }
}
