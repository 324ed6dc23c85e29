import { describe, expect, it } from "vitest";
import { fillOptions, type Choice } from "./select-options";

const texts = (select: HTMLSelectElement) => [...select.options].map((o) => o.textContent);
const values = (select: HTMLSelectElement) => [...select.options].map((o) => o.value);

describe("fillOptions", () => {
  it.each<[string, Choice[], string, string[], string[], number]>([
    ["plain versions", ["8.3", "8.2"], "8.2", ["8.3", "8.2"], ["8.3", "8.2"], 1],
    [
      "a labelled empty choice first",
      [{ value: "", label: "—" }, "22", "20"],
      "",
      ["—", "22", "20"],
      ["", "22", "20"],
      0,
    ],
    ["a value that is no choice selects nothing", ["8.3"], "7.4", ["8.3"], ["8.3"], -1],
    ["no choices", [], "", [], [], -1],
  ])("%s", (_, choices, value, wantTexts, wantValues, index) => {
    const select = document.createElement("select");
    fillOptions(select, choices, value);
    expect(texts(select)).toEqual(wantTexts);
    expect(values(select)).toEqual(wantValues);
    expect(select.selectedIndex).toBe(index);
  });

  it("redraws only what changed", () => {
    const select = document.createElement("select");
    fillOptions(select, ["8.3", "8.2"], "8.3");
    const first = select.options[0];

    // the user picks 8.2; the same site drawn again keeps the pick and the options
    select.value = "8.2";
    fillOptions(select, ["8.3", "8.2"], "8.3");
    expect(select.value).toBe("8.2");
    expect(select.options[0]).toBe(first);

    // a new value from the record is selected
    fillOptions(select, ["8.3", "8.2"], "8.2");
    fillOptions(select, ["8.3", "8.2"], "8.3");
    expect(select.value).toBe("8.3");

    // new choices replace the options and select the record's value again
    select.value = "8.2";
    fillOptions(select, ["8.4", "8.3", "8.2"], "8.3");
    expect(texts(select)).toEqual(["8.4", "8.3", "8.2"]);
    expect(select.value).toBe("8.3");
  });
});
