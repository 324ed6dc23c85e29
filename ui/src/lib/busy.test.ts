import { afterEach, describe, expect, it } from "vitest";
import { busyWhile } from "./busy";

describe("busyWhile", () => {
  afterEach(() => document.body.replaceChildren());

  /** A focused button in a form, with a click handler on the document as the page's delegated ones are. */
  function setup() {
    const form = document.createElement("form");
    const button = document.createElement("button");
    form.append(button);
    document.body.append(form);
    const seen: string[] = [];
    const onClick = () => seen.push("click");
    document.addEventListener("click", onClick);
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      seen.push("submit");
    });
    button.focus();
    return { button, seen, done: () => document.removeEventListener("click", onClick) };
  }

  it("while busy: marked, focused, and presses reach no handler nor submit the form", () => {
    const { button, seen, done } = setup();
    const end = busyWhile(true)(button);
    expect(button.getAttribute("aria-disabled")).toBe("true");
    expect(button.disabled).toBe(false);
    button.click();
    expect(seen).toEqual([]);
    expect(document.activeElement).toBe(button);

    // the call ended: presses act again
    if (typeof end === "function") end();
    expect(button.hasAttribute("aria-disabled")).toBe(false);
    button.click();
    expect(seen).toEqual(["click", "submit"]);
    done();
  });

  it("not busy: nothing marked, presses act", () => {
    const { button, seen, done } = setup();
    busyWhile(false)(button);
    expect(button.hasAttribute("aria-disabled")).toBe(false);
    button.click();
    expect(seen).toEqual(["click", "submit"]);
    done();
  });
});
