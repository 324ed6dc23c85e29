import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  deferred,
  failure,
  fakeNative,
  settle,
  type Deferred,
  type Reply,
} from "../testing/fake-invoke";
import { site, status } from "../testing/fixtures";
import { makeApi } from "./api";
import { systemClock } from "./clock";
import { Navigation } from "./navigation.svelte";
import { fitKeyOf, fitMapOf, REFRESH_MS, Shell } from "./shell.svelte";

type ShellState = Omit<Shell, "phpVersions" | "versionMismatch"> &
  Partial<Pick<Navigation, "tab" | "navSite">>;

const upReplies = (): Record<string, Reply> => ({
  daemon_running: true,
  get_status: status(),
  list_sites: [site("alpha"), site("beta", { php: "8.2" })],
  php_list: [{ version: "8.3" }, { version: "8.2" }],
  node_list: [
    { major: "20", installed: true },
    { major: "22", installed: false },
    { major: "18", installed: true },
  ],
  doctor: [{ check: "dns", status: "pass", detail: "ok" }],
  site_fit: [],
  "plugin:app|version": "1.12.4",
});

function setup(replies: Record<string, Reply> = upReplies(), state?: Partial<ShellState>) {
  const native = fakeNative(replies);
  const toasts: string[] = [];
  const picks: string[] = [];
  // wired as the app context wires them
  const nav: Navigation = new Navigation({
    remember: (name) => picks.push(name),
    shown: (tab) => shell.shown(tab),
  });
  const { tab, navSite, ...rest } = state ?? {};
  const shell = Object.assign(
    new Shell({
      api: makeApi(native.invoke),
      invoke: native.invoke,
      notify: (text) => toasts.push(text),
      clock: systemClock,
      remember: (name) => picks.push(name),
      diagnosticsTab: "doctor",
      tab: () => nav.tab,
    }),
    rest,
  );
  Object.assign(nav, { tab: tab ?? nav.tab, navSite: navSite ?? nav.navSite });
  return { native, toasts, picks, s: shell, shell, nav };
}

describe("refresh", () => {
  it("stores the daemon's state when every call succeeds", async () => {
    const { s, shell, native, toasts } = setup();
    await shell.refresh();
    expect(native.commands().slice(0, 5)).toEqual([
      "daemon_running",
      "get_status",
      "list_sites",
      "php_list",
      "site_fit",
    ]);
    expect(native.commands()).toContain("node_list");
    expect(native.commands()).not.toContain("doctor");
    expect(s.running).toBe(true);
    expect(s.status?.tld).toBe("test");
    expect(s.sites.map((x) => x.name)).toEqual(["alpha", "beta"]);
    expect(s.nodeMajors).toEqual(["20", "18"]);
    expect(s.loading).toBe(false);
    expect(toasts).toEqual([]);
  });

  // Each step failing: what was stored before stays, later steps are skipped,
  // the first failure's text is shown unchanged and loading ends.
  const failing: {
    step: string;
    keeps: (keys: Shell) => unknown;
    skipped: string[];
  }[] = [
    { step: "get_status", keeps: (x) => x.status?.version, skipped: ["node_list", "doctor"] },
    { step: "list_sites", keeps: (x) => x.sites.length, skipped: ["node_list", "doctor"] },
    { step: "php_list", keeps: (x) => x.php.length, skipped: ["node_list", "doctor"] },
    { step: "node_list", keeps: (x) => x.nodeMajors, skipped: ["doctor"] },
    { step: "doctor", keeps: (x) => x.diagnostics.length, skipped: [] },
  ];
  it.each(failing)("a failing $step keeps earlier data and skips later steps", async (c) => {
    const before: Partial<ShellState> = {
      tab: "doctor",
      status: status({ version: "old" }),
      sites: [site("kept")],
      php: [{ version: "7.4" } as never],
      nodeMajors: ["16"],
      diagnostics: [{ check: "old", status: "warn", detail: "" }],
    };
    const replies = upReplies();
    replies[c.step] = failure(`daemon unreachable: ${c.step} refused`);
    const { s, shell, native, toasts } = setup(replies, before);
    const kept = c.keeps(setup(upReplies(), before).s);
    await shell.refresh();
    expect(toasts).toEqual([`daemon unreachable: ${c.step} refused`]);
    expect(c.keeps(s)).toEqual(kept);
    for (const cmd of c.skipped) expect(native.commands()).not.toContain(cmd);
    expect(s.loading).toBe(false);
  });

  it("a failing status, sites or builds call stores none of the three", async () => {
    const replies = upReplies();
    replies.php_list = failure("boom");
    const { s, shell } = setup(replies, { status: null, sites: [] });
    await shell.refresh();
    expect(s.status).toBeNull();
    expect(s.sites).toEqual([]);
  });

  it("with the daemon down clears status and sites but keeps builds and majors", async () => {
    const { s, shell, native } = setup(
      { daemon_running: false },
      {
        status: status(),
        sites: [site("a")],
        php: [{ version: "8.3" } as never],
        nodeMajors: ["20"],
      },
    );
    await shell.refresh();
    expect(native.commands()).toEqual(["daemon_running"]);
    expect(s).toMatchObject({ running: false, status: null, sites: [], loading: false });
    expect(s.php).toHaveLength(1);
    expect(s.nodeMajors).toEqual(["20"]);
  });

  it("reads the tab when the doctor step is reached, not when the refresh began", async () => {
    const nodes = deferred();
    const replies = upReplies();
    replies.node_list = () => nodes.promise;
    const { s, shell, nav, native } = setup(replies, { tab: "sites" });
    const run = shell.refresh();
    await settle();
    nav.tab = "doctor";
    nodes.resolve([]);
    await run;
    expect(native.commands()).toContain("doctor");
    expect(s.diagnostics).toHaveLength(1);
  });

  it("keeps the newer sites when overlapping refreshes answer out of order", async () => {
    const first = deferred();
    const second = deferred();
    const queue = [first, second];
    const replies = upReplies();
    replies.list_sites = () => queue.shift()!.promise;
    const { s, shell } = setup(replies);
    const older = shell.refresh();
    const newer = shell.refresh();
    await settle();
    second.resolve([site("newer")]);
    await newer;
    expect(s.sites.map((x) => x.name)).toEqual(["newer"]);
    first.resolve([site("older")]);
    await older;
    expect(s.sites.map((x) => x.name)).toEqual(["newer"]);
  });

  describe("timer", () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it("runs at mount and every 4000 ms, skipping ticks while its previous run waits", async () => {
      const replies = upReplies();
      const waiting: Deferred<unknown>[] = [];
      replies.daemon_running = () => {
        const call = deferred();
        waiting.push(call);
        return call.promise;
      };
      const { shell } = setup(replies);
      shell.mount();
      expect(waiting).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(REFRESH_MS * 3); // a daemon that never answers
      expect(waiting).toHaveLength(1);
      void shell.refresh(); // a refresh after an action is not the timer's: it runs
      expect(waiting).toHaveLength(2);
      waiting[0].reject("daemon unreachable: timed out");
      await vi.advanceTimersByTimeAsync(REFRESH_MS);
      expect(waiting).toHaveLength(3);
      for (const call of waiting) call.resolve(false);
      shell.unmount();
      await vi.advanceTimersByTimeAsync(REFRESH_MS * 3);
      expect(waiting).toHaveLength(3);
    });

    // one step's call held: that step skips its ticks, the others go on
    it.each([
      { held: "node_list", tab: "sites", still: ["daemon_running", "list_sites"] },
      { held: "list_sites", tab: "doctor", still: ["daemon_running", "node_list", "doctor"] },
      { held: "doctor", tab: "doctor", still: ["daemon_running", "list_sites", "node_list"] },
      { held: "daemon_running", tab: "sites", still: ["list_sites", "node_list"] },
    ])("with $held held, $still are still read at every tick", async ({ held, tab, still }) => {
      const replies = upReplies();
      const gate = deferred();
      let first = true;
      const answer = replies[held];
      // the first call answers, so the daemon is known to run; the next one hangs
      replies[held] = () => (first ? ((first = false), answer) : gate.promise);
      const { shell, native } = setup(replies, { tab });
      await shell.refresh();
      const count = (cmd: string) => native.commands().filter((c) => c === cmd).length;
      shell.mount(); // its refresh sends the call that hangs
      await vi.advanceTimersByTimeAsync(0);
      expect(count(held)).toBe(2);
      const before = Object.fromEntries(still.map((cmd) => [cmd, count(cmd)]));
      await vi.advanceTimersByTimeAsync(REFRESH_MS * 3);
      expect(count(held)).toBe(2);
      for (const cmd of still) expect(count(cmd)).toBe(before[cmd] + 3);
      gate.resolve(answer);
      await vi.advanceTimersByTimeAsync(REFRESH_MS);
      expect(count(held)).toBe(3);
      shell.unmount();
    });
  });
});

describe("fit problems", () => {
  it("keys each site's name and PHP in list order", () => {
    expect(fitKeyOf([site("a"), site("b", { php: "8.2" })])).toBe("a@8.3,b@8.2");
    expect(fitKeyOf([])).toBe("");
  });

  it("drops dev-only problems and sites left without any", () => {
    const p = (detail: string, dev_only: boolean) => ({
      kind: "ext",
      detail,
      needed_by: [],
      dev_only,
    });
    const fit = (site: string, problems: ReturnType<typeof p>[]) => ({
      site,
      php: "8.3",
      php_version: null,
      problems,
    });
    expect(
      fitMapOf([fit("a", [p("x", true), p("y", false)]), fit("b", [p("z", true)]), fit("c", [])]),
    ).toEqual({ a: [p("y", false)] });
  });

  // Sites answered by successive refreshes → whether site_fit is called after each.
  const cases: { name: string; lists: ReturnType<typeof site>[][]; calls: number[] }[] = [
    { name: "same sites twice", lists: [[site("a")], [site("a")]], calls: [1, 1] },
    {
      name: "two sites swap PHP versions",
      lists: [
        [site("a", { php: "8.2" }), site("b", { php: "8.3" })],
        [site("a", { php: "8.3" }), site("b", { php: "8.2" })],
      ],
      calls: [1, 2],
    },
    { name: "empty list", lists: [[], []], calls: [0, 0] },
    { name: "a site added", lists: [[site("a")], [site("a"), site("b")]], calls: [1, 2] },
  ];
  it.each(cases)("$name", async ({ lists, calls }) => {
    const queue = [...lists];
    const replies = upReplies();
    replies.list_sites = () => queue.shift();
    const { shell, native } = setup(replies);
    for (const expected of calls) {
      await shell.refresh();
      expect(native.commands().filter((c) => c === "site_fit")).toHaveLength(expected);
    }
  });

  it("a failed fit call keeps its key, so the same sites do not ask again", async () => {
    const replies = upReplies();
    replies.site_fit = failure("unexpected response");
    const { s, shell, native, toasts } = setup(replies);
    await shell.refresh();
    await shell.refresh();
    expect(native.commands().filter((c) => c === "site_fit")).toHaveLength(1);
    expect(s.fitKey).toBe("alpha@8.3,beta@8.2");
    expect(toasts).toEqual([]);
  });
});

describe("daemon controls", () => {
  const buttonCases = [
    { running: true, reply: "stop_daemon", shown: "daemon stopped" },
    { running: false, reply: "start_daemon", shown: "daemon started" },
  ];
  it.each(buttonCases)(
    "the button while running=$running shows $shown, not the command's own text",
    async ({ running, reply, shown }) => {
      const gate = deferred();
      const replies = upReplies();
      replies[reply] = () => gate.promise;
      const { s, shell, toasts, native } = setup(replies, { running, loading: false });
      const click = shell.daemonButton();
      // the button is busy and the view stays while the call waits
      expect([s.daemonBusy, s.loading]).toEqual([true, false]);
      await shell.daemonButton(); // a second press, a double click
      expect(native.commands().filter((c) => c === reply)).toHaveLength(1);
      gate.resolve("something else entirely");
      await click;
      expect(toasts).toEqual([shown]);
      expect([s.daemonBusy, s.loading]).toEqual([false, false]);
    },
  );

  it("a failed daemon check is an error, not a stopped daemon: nothing is started", async () => {
    const reason =
      "connecting to /home/dev/.pelto/run/peltod.sock: Too many open files (os error 24)";
    const replies: Record<string, Reply> = { daemon_running: failure(reason), start_daemon: "x" };
    const { s, shell, native, toasts } = setup(replies);
    await shell.refresh();
    expect([s.running, s.runningError, s.loading]).toEqual([false, reason, false]);
    expect(toasts).toEqual([reason]);
    await shell.daemonButton();
    expect(native.commands()).not.toContain("start_daemon");
    expect(s.loading).toBe(false);
    // an answer clears it, and a start is offered again
    native.replies.daemon_running = false;
    await shell.refresh();
    expect(s.runningError).toBeNull();
    await shell.daemonButton();
    expect(native.commands()).toContain("start_daemon");
  });

  it("a failing start shows the native text unchanged and still refreshes", async () => {
    const text = "spawning daemon: No such file or directory (os error 2)";
    const { shell, native, toasts } = setup({ start_daemon: failure(text), daemon_running: false });
    await shell.daemonButton();
    expect(toasts).toEqual([text]);
    expect(native.commands()).toEqual(["start_daemon", "daemon_running"]);
  });

  it.each([
    { reply: "daemon restarted" as Reply, shown: "daemon restarted" },
    { reply: failure("daemon did not come back"), shown: "daemon did not come back" },
  ])("restart shows $shown, then reads the daemon's state again", async ({ reply, shown }) => {
    const replies = upReplies();
    replies.restart_daemon = reply;
    const { s, shell, native, toasts } = setup(replies);
    const run = shell.restartDaemon();
    expect(s.restarting).toBe(true);
    await run;
    expect(s.restarting).toBe(false);
    expect(toasts[0]).toBe(shown);
    // whether the daemon came back or not
    await settle();
    expect(native.commands().slice(0, 2)).toEqual(["restart_daemon", "daemon_running"]);
  });

  it.each([
    { status: null, app: "1.12.4", shown: false },
    { status: status({ version: "1.12.3" }), app: "1.12.4", shown: true },
    { status: status({ version: "1.12.4" }), app: "1.12.4", shown: false },
    { status: status({ version: "1.12.3" }), app: "", shown: false },
  ])("version bar for daemon $status.version against app '$app': $shown", (c) => {
    const { s } = setup(upReplies(), { status: c.status, appVersion: c.app });
    expect(s.versionMismatch).toBe(c.shown);
  });

  it("mount reads the app version once; a failure leaves it empty", async () => {
    vi.useFakeTimers();
    try {
      for (const [reply, expected] of [
        ["2.0.0", "2.0.0"],
        [failure("no"), ""],
      ] as const) {
        const replies = upReplies();
        replies["plugin:app|version"] = reply;
        const { s, shell, native } = setup(replies);
        shell.mount();
        await vi.advanceTimersByTimeAsync(0);
        shell.unmount();
        expect(s.appVersion).toBe(expected);
        expect(native.commands().filter((c) => c === "plugin:app|version")).toHaveLength(1);
      }
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("park folder", () => {
  it.each([
    { picked: null, park: "parked", calls: ["plugin:dialog|open"], toasts: [] },
    {
      picked: "/home/dev/Code",
      park: "parked /home/dev/Code",
      calls: ["plugin:dialog|open", "park_dir", "daemon_running"],
      toasts: ["parked /home/dev/Code"],
    },
    {
      picked: "/nope",
      park: failure("path does not exist"),
      calls: ["plugin:dialog|open", "park_dir", "daemon_running"],
      toasts: ["path does not exist"],
    },
  ])("picker answer $picked", async (c) => {
    const { shell, native, toasts } = setup({
      "plugin:dialog|open": c.picked,
      park_dir: c.park,
      daemon_running: false,
    });
    await shell.parkFolder();
    expect(native.commands()).toEqual(c.calls);
    expect(toasts).toEqual(c.toasts);
    expect(native.calls[0].args).toEqual({
      options: { directory: true, multiple: false, title: "Choose a directory to park" },
    });
    if (c.picked) expect(native.calls[1].args).toEqual({ path: c.picked });
  });
});

describe("tabs and focus", () => {
  it.each([
    { tab: "doctor" as const, running: true, loads: true },
    { tab: "doctor" as const, running: false, loads: false },
    { tab: "services" as const, running: true, loads: false },
  ])("choosing $tab with running=$running loads doctor: $loads", async (c) => {
    const { nav, native } = setup(upReplies(), {
      running: c.running,
      navSite: site("x"),
    });
    nav.goTo(c.tab);
    await settle();
    expect(nav.tab).toBe(c.tab);
    expect(nav.navSite).toBeNull();
    expect(native.commands().includes("doctor")).toBe(c.loads);
  });

  it("go_to carries a site", () => {
    const { nav } = setup(upReplies(), { tab: "logs" });
    nav.goTo("database", site("shop"));
    expect(nav).toMatchObject({ tab: "database", navSite: { name: "shop" } });
  });

  it("open_site records the pick and drops a failure", async () => {
    const { shell, native, toasts, picks } = setup({ open_url: failure("spawn failed") });
    shell.openSite({ ...site("shop"), secure: true });
    await settle();
    expect(picks).toEqual(["shop"]);
    expect(native.calls).toEqual([{ cmd: "open_url", args: { url: "https://shop.test" } }]);
    expect(toasts).toEqual([]);
  });
});
