import { describe, expect, it, vi } from "vitest";
import { site } from "../../testing/fixtures";
import { paletteCommands } from "./commands";
import {
  emptyText,
  hintsOf,
  itemQuery,
  modeOf,
  rowsOf,
  sectionLabel,
  type ListInput,
} from "./items";

// The texts as macOS shows them; the Linux key labels are checked at the end.
vi.stubGlobal("navigator", { platform: "MacIntel" });

const noop = () => {};
const HANDLERS = {
  goTo: noop,
  newSite: noop,
  parkFolder: noop,
  settings: noop,
  restartDaemon: noop,
  checkForUpdate: noop,
};
const COMMANDS = paletteCommands(HANDLERS);

function input(extra: Partial<ListInput>): ListInput {
  return {
    query: "",
    actionsSite: null,
    actions: [],
    commands: COMMANDS,
    sites: [],
    fit: {},
    git: new Map(),
    requests: new Map(),
    picks: () => new Map(),
    now: 1_000_000_000,
    ...extra,
  };
}

describe("modes and the matched text", () => {
  it.each([
    ["", false, "sites", ""],
    ["  shop ", false, "sites", "shop"],
    [">", false, "commands", ""],
    ["  > set ", false, "commands", "set"],
    ["a>b", false, "sites", "a>b"],
    ["> set", true, "actions", "> set"],
  ])("%j (actions site %s) is %s mode matching %j", (query, actions, mode, text) => {
    const m = modeOf(query, actions ? site("shop") : null);
    expect(m).toBe(mode);
    expect(itemQuery(m, query)).toBe(text);
  });
});

describe("commands", () => {
  it("lists all seventeen in order for a bare >", () => {
    const rows = rowsOf(input({ query: ">" }));
    expect(rows.map((r) => r.title)).toEqual([
      "Go to Sites",
      "Go to Services",
      "Go to Mail",
      "Go to PHP",
      "Go to Node",
      "Go to Tunnels",
      "Go to Requests",
      "Go to Webhooks",
      "Go to Database",
      "Go to Tools",
      "Go to Logs",
      "Go to Doctor",
      "New site…",
      "Park folder…",
      "Settings",
      "Restart daemon",
      "Check for updates",
    ]);
    expect(rows.map((r) => r.key).slice(11)).toEqual([
      "tab-doctor",
      "new-site",
      "park",
      "settings",
      "restart",
      "update",
    ]);
    expect(rows[14]).toMatchObject({ sub: "⌘,", note: "", warn: "" });
  });

  it.each([
    ["> set", ["Settings"]],
    ["> upd", ["Check for updates"]],
    ["> qqq", []],
  ])("%j leaves %j", (query, titles) => {
    expect(rowsOf(input({ query })).map((r) => r.title)).toEqual(titles);
  });
});

describe("site rows", () => {
  const shop = site("shop");
  const shopping = site("shopping", { driver: "static" });
  const box = site("box", { docker: true, driver: "proxy", path: "/srv/shop-box" });
  const fit = {
    shop: [
      { kind: "php", detail: "ext-intl is missing", needed_by: [], dev_only: false },
      { kind: "php", detail: "ext-gd is missing", needed_by: [], dev_only: false },
    ],
  };

  it("searches host names before paths, with the row's texts", () => {
    const rows = rowsOf(input({ query: " shop ", sites: [box, shopping, shop], fit }));
    expect(rows.map((r) => [r.key, r.title, r.sub, r.note, r.warn])).toEqual([
      [
        "shop",
        "shop.test",
        "/home/dev/Code/shop",
        "laravel",
        "ext-intl is missing\next-gd is missing",
      ],
      ["shopping", "shopping.test", "/home/dev/Code/shopping", "static", ""],
      ["box", "box.test", "🐳 docker", "proxy", ""],
    ]);
  });

  it("cuts the search at 50 rows", () => {
    const sites = Array.from({ length: 60 }, (_, i) => site(`s${i}`));
    const rows = rowsOf(input({ query: "s", sites }));
    expect(rows).toHaveLength(50);
    expect(sectionLabel("sites", "s", rows.length, null)).toBe("50 matches");
  });

  it("lists the recent sites with their reason and age, reading the picks each time", () => {
    const now = 1_000_000_000;
    let reads = 0;
    const rows = rowsOf(
      input({
        sites: [shop, shopping, box],
        git: new Map([[shop.path, now - 90_000]]),
        requests: new Map([["box", now - 7_200_000]]),
        picks: () => {
          reads++;
          return new Map([["shopping", now - 1000]]);
        },
        now,
      }),
    );
    expect(rows.map((r) => [r.key, r.note])).toEqual([
      ["shopping", "opened just now"],
      ["shop", "git 1m ago"],
      ["box", "request 2h ago"],
    ]);
    expect(reads).toBe(1);
  });
});

describe("labels", () => {
  const shop = site("shop");
  it.each([
    ["actions", "", 0, "Actions for shop.test"],
    ["commands", ">x", 0, "Commands"],
    ["sites", "a", 1, "1 match"],
    ["sites", "a", 0, "0 matches"],
    ["sites", "  ", 0, "Recently worked on"],
  ] as const)("%s mode, query %j, %d rows: %j", (mode, query, n, label) => {
    expect(sectionLabel(mode, query, n, shop)).toBe(label);
  });

  it.each([
    ["actions", "", 2, "No action matches."],
    ["actions", "", 0, "Loading…"],
    ["commands", ">x", 0, "No command matches."],
    ["sites", "x", 0, "No site matches."],
    ["sites", " ", 0, "Nothing worked on yet — type to search every site."],
  ] as const)("%s mode, query %j, %d actions: %j", (mode, query, n, text) => {
    expect(emptyText(mode, query, n)).toBe(text);
  });

  it.each([
    ["actions", "↑↓ choose|↵ run|esc back"],
    ["commands", "↑↓ choose|↵ run|esc close"],
    ["sites", "↑↓ choose|↵ focus|⌘↵ browser|→ actions|> commands|esc close"],
  ] as const)("%s mode hints", (mode, text) => {
    expect(
      hintsOf(mode)
        .map((h) => `${h.caps.join("")} ${h.word}`)
        .join("|"),
    ).toBe(text);
  });
});

describe.each([
  ["macOS", "MacIntel", "⌘↵ browser", "⌘,"],
  ["Linux", "Linux x86_64", "Ctrl↵ browser", "Ctrl+,"],
])("key labels on %s", (_, platform, browserHint, settingsHint) => {
  it("names the platform's command key in the hints and the Settings command", () => {
    vi.stubGlobal("navigator", { platform });
    const hints = hintsOf("sites").map((h) => `${h.caps.join("")} ${h.word}`);
    expect(hints).toContain(browserHint);
    const settings = paletteCommands(HANDLERS).find((c) => c.id === "settings");
    expect(settings?.hint).toBe(settingsHint);
  });
});
