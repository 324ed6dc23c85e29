import { describe, expect, it } from "vitest";
import { handleShellKey, type KeyState } from "./keys";

type ShellState = Omit<KeyState, "focusFilter"> & { filter: string };

const input = Object.assign(document.createElement("input"), { type: "text" });
const checkbox = Object.assign(document.createElement("input"), { type: "checkbox" });
const textarea = document.createElement("textarea");
const select = document.createElement("select");
const button = document.createElement("button");

interface Case {
  name: string;
  key: string;
  mods?: "meta" | "ctrl";
  target?: Element;
  before?: Partial<ShellState>;
  after: Partial<ShellState>;
  prevented: boolean;
  filterFocus?: boolean[];
}

const cases: Case[] = [
  {
    name: "⌘, opens Settings",
    key: ",",
    mods: "meta",
    after: { overlay: "settings" },
    prevented: true,
  },
  {
    name: "Ctrl+K toggles the palette on",
    key: "k",
    mods: "ctrl",
    after: { overlay: "palette" },
    prevented: true,
  },
  {
    name: "⌘K toggles the palette off",
    key: "K",
    mods: "meta",
    before: { overlay: "palette" },
    after: { overlay: null },
    prevented: true,
  },
  {
    name: "⌘K ends handling before the find rule",
    key: "k",
    mods: "meta",
    before: { focused: "a" },
    after: { overlay: "palette", focused: "a" },
    prevented: true,
    filterFocus: [],
  },
  {
    name: "⌘F on Sites leaves focus mode and selects the filter",
    key: "f",
    mods: "meta",
    before: { focused: "a" },
    after: { focused: null },
    prevented: true,
    filterFocus: [true],
  },
  {
    name: "Ctrl+F (upper case) on Sites",
    key: "F",
    mods: "ctrl",
    after: { focused: null },
    prevented: true,
    filterFocus: [true],
  },
  {
    name: "⌘F on Services does nothing",
    key: "f",
    mods: "meta",
    before: { tab: "services", focused: "a" },
    after: { focused: "a" },
    prevented: false,
    filterFocus: [],
  },
  {
    name: "⌘F with the palette open does nothing",
    key: "f",
    mods: "meta",
    before: { overlay: "palette" },
    after: {},
    prevented: false,
    filterFocus: [],
  },
  {
    name: "/ outside fields goes to the filter",
    key: "/",
    target: button,
    after: {},
    prevented: true,
    filterFocus: [true],
  },
  ...[input, textarea, select].map((target): Case => ({
    name: `/ typed into a ${target.tagName.toLowerCase()} is typed`,
    key: "/",
    target,
    after: {},
    prevented: false,
    filterFocus: [],
  })),
  {
    name: "/ from a checkbox goes to the filter",
    key: "/",
    target: checkbox,
    after: {},
    prevented: true,
    filterFocus: [true],
  },
  {
    name: "Escape leaves focus mode and keeps the filter text",
    key: "Escape",
    before: { focused: "a", filter: "x" },
    after: { focused: null, filter: "x" },
    prevented: false,
  },
  {
    name: "Escape with Settings open closes it without leaving focus mode",
    key: "Escape",
    before: { focused: "a", overlay: "settings" },
    after: { focused: "a", overlay: null },
    prevented: false,
  },
  {
    name: "Escape with About open closes it",
    key: "Escape",
    before: { focused: "a", overlay: "about" },
    after: { focused: "a", overlay: null },
    prevented: false,
  },
  {
    name: "Escape with the palette flag keeps focus mode",
    key: "Escape",
    before: { focused: "a", overlay: "palette" },
    after: { focused: "a", overlay: "palette" },
    prevented: false,
  },
  {
    name: "Escape on another tab keeps focus mode",
    key: "Escape",
    before: { tab: "logs", focused: "a" },
    after: { focused: "a" },
    prevented: false,
  },
  { name: "a plain letter does nothing", key: "f", after: {}, prevented: false, filterFocus: [] },
];

describe("shell keys", () => {
  it.each(cases)("$name", (c) => {
    const state: ShellState = {
      tab: "sites",
      sitesTab: "sites",
      overlay: null,
      focused: null,
      filter: "",
      ...c.before,
    };
    const expected = { ...state, ...c.after };
    let prevented = false;
    const filterFocus: boolean[] = [];
    handleShellKey(
      Object.assign(state, { focusFilter: (select: boolean) => filterFocus.push(select) }),
      {
        key: c.key,
        metaKey: c.mods === "meta",
        ctrlKey: c.mods === "ctrl",
        target: c.target ?? document.body,
        preventDefault: () => {
          prevented = true;
        },
      },
    );
    const { focusFilter: _, ...after } = state as ShellState & { focusFilter: unknown };
    expect(after).toEqual(expected);
    expect(prevented).toBe(c.prevented);
    if (c.filterFocus) expect(filterFocus).toEqual(c.filterFocus);
  });
});
