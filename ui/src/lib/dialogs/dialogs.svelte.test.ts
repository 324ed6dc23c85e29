import { describe, expect, it, vi } from "vitest";
import { makeApi } from "../api";
import { deferred, failure, fakeNative, type Reply } from "../../testing/fake-invoke";
import { NewSiteDialogState } from "./new-site-dialog.svelte";
import { SETTINGS_SAVED, SettingsDialogState } from "./settings-dialog.svelte";

const VIEW = {
  tld: "test",
  default_php: "8.3",
  auto_start: true,
  mail_enabled: false,
  mail_port: 1025,
  parked: ["/Users/ann/Code", "/Users/ann/Old"],
  php_versions: ["8.4", "8.3"],
  http_port: 80,
};

type Args = Record<string, unknown>;

function settings(replies: Record<string, Reply> = {}) {
  const log: string[] = [];
  const native = fakeNative({
    get_settings: VIEW,
    update_settings: (args: Args) => void log.push(`update ${JSON.stringify(args.patch)}`),
    park_dir: (args: Args) => void log.push(`park ${args.path}`),
    unpark_dir: (args: Args) => void log.push(`unpark ${args.path}`),
    ...replies,
  });
  let picked: string | null = null;
  const dialog = new SettingsDialogState({
    api: makeApi(native.invoke),
    notify: (t) => void log.push(`toast ${t}`),
    confirm: async () => true,
    pickFolder: async () => picked,
    readTheme: () => "dark",
    applyTheme: (t) => void log.push(`theme ${t}`),
    onclose: () => void log.push("close"),
  });
  const reads = () => native.commands().filter((c) => c === "get_settings").length;
  return { dialog, log, reads, pick: (p: string | null) => (picked = p) };
}

describe("SettingsDialogState", () => {
  it("reads once for the page's life and keeps unsaved edits", async () => {
    const { dialog, reads, log } = settings();
    expect(dialog.theme).toBe("dark");
    dialog.openChanged(true);
    await vi.waitFor(() => expect(dialog.settings).not.toBeNull());
    dialog.settings!.tld = "dev";
    dialog.openChanged(false);
    dialog.openChanged(true);
    expect(dialog.settings!.tld).toBe("dev");
    expect(reads()).toBe(1);
    expect(log).toEqual([]);
  });

  it("tries a failed read once per opening", async () => {
    const { dialog, log, reads } = settings({
      get_settings: failure("daemon unreachable: refused"),
    });
    dialog.openChanged(true);
    await vi.waitFor(() => expect(log).toEqual(["toast daemon unreachable: refused"]));
    dialog.openChanged(true);
    dialog.openChanged(true);
    expect(reads()).toBe(1);
    dialog.openChanged(false);
    dialog.openChanged(true);
    expect(reads()).toBe(2);
  });

  it("saves the patch, then parks, then unparks, and closes", async () => {
    const { dialog, log, pick } = settings();
    dialog.openChanged(true);
    await vi.waitFor(() => expect(dialog.settings).not.toBeNull());
    dialog.remove("/Users/ann/Old");
    pick("/Users/ann/Code");
    await dialog.addPath();
    pick("/srv/new");
    await dialog.addPath();
    dialog.settings!.mail_port = null;
    await dialog.save();
    expect(log).toEqual([
      'update {"tld":"test","default_php":"8.3","auto_start":true,"mail_enabled":false,"mail_port":null}',
      "park /srv/new",
      "unpark /Users/ann/Old",
      `toast ${SETTINGS_SAVED}`,
      "close",
    ]);
    expect(dialog.loadedParked).toEqual(["/Users/ann/Code", "/srv/new"]);
    expect(dialog.saving).toBe(false);
  });

  it("stays open after a failed park and does not park the saved folders again", async () => {
    const parks: string[] = [];
    let fail = true;
    const { dialog, log, pick } = settings({
      park_dir: ({ path }: Args) => {
        parks.push(path as string);
        if (path === "/b" && fail) return failure("park failed: /b");
      },
    });
    dialog.openChanged(true);
    await vi.waitFor(() => expect(dialog.settings).not.toBeNull());
    pick("/a");
    await dialog.addPath();
    pick("/b");
    await dialog.addPath();
    await dialog.save();
    expect(log.slice(1)).toEqual(["toast park failed: /b"]);
    fail = false;
    await dialog.save();
    expect(parks).toEqual(["/a", "/b", "/b"]);
    expect(log.at(-1)).toBe("close");
  });

  it("marks itself saving while the save runs and applies the theme at once", async () => {
    const gate = deferred<unknown>();
    const { dialog, log } = settings({ update_settings: () => gate.promise });
    dialog.openChanged(true);
    await vi.waitFor(() => expect(dialog.settings).not.toBeNull());
    const saving = dialog.save();
    expect(dialog.saving).toBe(true);
    gate.resolve("ok");
    await saving;
    expect(dialog.saving).toBe(false);
    dialog.setTheme("light");
    expect(log.at(-1)).toBe("theme light");
  });
});

function newSite(replies: { create?: Reply; php?: Reply } = {}) {
  const log: string[] = [];
  let picked: string | null = null;
  const native = fakeNative({
    php_list: replies.php ?? [{ version: "8.4" }, { version: "8.3" }],
    create_site: (args: Args) => {
      log.push(`create ${JSON.stringify(Object.values(args))}`);
      return replies.create ?? "created shop";
    },
    link_dir: (args: Args) => {
      log.push(`link ${args.path} ${args.name}`);
      return "linked";
    },
  });
  const dialog = new NewSiteDialogState({
    api: makeApi(native.invoke),
    notify: (t) => void log.push(`toast ${t}`),
    confirm: async () => true,
    pickFolder: async (title) => {
      log.push(`picker ${title}`);
      return picked;
    },
    onclose: () => void log.push("close"),
  });
  return { dialog, log, pick: (p: string | null) => (picked = p) };
}

describe("NewSiteDialogState", () => {
  it("chooses the first PHP version once and keeps the list when a read fails", async () => {
    const { dialog } = newSite();
    await dialog.opened();
    expect([dialog.php, dialog.phpVersions]).toEqual(["8.4", ["8.4", "8.3"]]);
    dialog.php = "8.3";
    await dialog.opened();
    expect(dialog.php).toBe("8.3");
    const failing = newSite({ php: failure("boom") });
    await failing.dialog.opened();
    expect(failing.dialog.phpVersions).toEqual([]);
    expect(failing.log).toEqual([]);
  });

  it("creates with the built arguments and resets only the name and the git toggle", async () => {
    const { dialog, log } = newSite();
    await dialog.opened();
    Object.assign(dialog, { name: " shop ", initGit: true, starter: "react" });
    await dialog.create();
    expect(log).toEqual([
      'create ["shop","~/Code","react","8.4",true]',
      "toast created shop",
      "close",
    ]);
    expect([dialog.name, dialog.initGit, dialog.starter, dialog.php]).toEqual([
      "",
      false,
      "react",
      "8.4",
    ]);
  });

  it("sends nothing for a blank custom repository, and keeps values after a failure", async () => {
    const { dialog, log } = newSite({ create: failure("exists already") });
    Object.assign(dialog, { name: "shop", starter: "custom", repo: "  " });
    await dialog.create();
    expect(log).toEqual(["toast Enter a community starter-kit repo (vendor/package)"]);
    dialog.repo = "acme/kit";
    await dialog.create();
    expect(log.at(-1)).toBe("toast exists already");
    expect([dialog.name, dialog.busy]).toEqual(["shop", false]);
  });

  it("links a picked folder with a null name; a cancelled picker does nothing", async () => {
    const { dialog, log, pick } = newSite();
    await dialog.linkFolder();
    expect(log).toEqual(["picker Choose an existing project"]);
    pick("/srv/blog");
    dialog.name = "x";
    await dialog.linkFolder();
    expect(log.slice(1)).toEqual([
      "picker Choose an existing project",
      "link /srv/blog null",
      "toast linked",
      "close",
    ]);
    expect(dialog.name).toBe("");
    await dialog.browseParent();
    expect(log.at(-1)).toBe("picker Choose the parent directory");
    expect(dialog.parent).toBe("/srv/blog");
  });
});
