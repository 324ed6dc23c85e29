import { afterEach, describe, expect, it } from "vitest";
import { canTakeFocus, OverlayFocus } from "./focus-return";

afterEach(() => document.body.replaceChildren());

/** A page like the shell's: a toolbar button, a view's heading and a control in the content. */
function page(withHeading = true) {
  document.body.innerHTML = `
    <div class="app">
      <button class="opener">open</button>
      <main>
        ${withHeading ? '<h1 tabindex="-1" data-view-heading>Sites</h1>' : ""}
        <button class="first" disabled>busy</button>
        <button class="second">Start daemon</button>
      </main>
    </div>`;
  const $ = (selector: string) => document.querySelector<HTMLElement>(selector)!;
  return { $, app: $(".app"), opener: $(".opener") };
}

describe("OverlayFocus", () => {
  const CASES: {
    name: string;
    heading?: boolean;
    /** what happens while the overlay is open */
    meanwhile: (p: ReturnType<typeof page>) => void;
    /** where the focus ends: a selector */
    lands: string;
  }[] = [
    { name: "the opener is still there", meanwhile: () => {}, lands: ".opener" },
    { name: "the opener is gone", meanwhile: (p) => p.opener.remove(), lands: "h1" },
    {
      name: "the opener is disabled",
      meanwhile: (p) => p.opener.setAttribute("disabled", ""),
      lands: "h1",
    },
    {
      name: "another view is shown",
      meanwhile: (p) => {
        const heading = p.$("h1").cloneNode(true) as HTMLElement;
        p.$("h1").replaceWith(heading);
      },
      lands: "h1",
    },
    {
      name: "no view is shown and the opener is gone",
      heading: false,
      meanwhile: (p) => p.opener.remove(),
      lands: ".second",
    },
  ];

  it.each(CASES)("gives the focus back when $name", (c) => {
    const p = page(c.heading ?? true);
    const focus = new OverlayFocus();
    p.opener.focus();
    focus.opened();
    p.app.toggleAttribute("inert", true);
    (document.activeElement as HTMLElement).blur();
    c.meanwhile(p);
    p.app.toggleAttribute("inert", false);
    focus.closed();
    expect(document.activeElement).toBe(p.$(c.lands));
  });

  it("keeps the first overlay's origin while another takes its place", () => {
    const p = page();
    const focus = new OverlayFocus();
    p.opener.focus();
    focus.opened();
    p.$(".second").focus(); // the first overlay's field, say
    focus.opened();
    focus.closed();
    expect(document.activeElement).toBe(p.opener);
    // closed once, it forgets: the next closing has no origin to go back to
    p.$(".second").focus();
    focus.closed();
    expect(document.activeElement).toBe(p.$(".second"));
  });

  it("sends the focus to the view when nothing had it", () => {
    const p = page();
    const focus = new OverlayFocus();
    focus.opened();
    focus.closed();
    expect(document.activeElement).toBe(p.$("h1"));
  });
});

describe("canTakeFocus", () => {
  it.each([
    ["a button", ".opener", false, true],
    ["a button in an inert part", ".opener", true, false],
    ["a disabled button", ".first", false, false],
    ["the body", "body", false, false],
  ])("%s: %s", (_, selector, inert, want) => {
    const p = page();
    p.app.toggleAttribute("inert", inert);
    expect(canTakeFocus(document.querySelector(selector))).toBe(want);
  });
});
