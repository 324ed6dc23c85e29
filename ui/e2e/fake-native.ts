// A scriptable stand-in for the window's native side, installed in the page
// where the transport posts its messages. It models a small daemon (running
// flag, sites, tunnels, dev processes), checks every call's arguments the
// way the command layer does, logs every call, and lets a test override a
// command's reply, make it fail, or hold it until the test releases it.
//
// A view's test adds the replies of its own commands with a fixture of its
// own (e2e/fixtures/<view>.ts, see `defineFixture` in harness.ts): a function
// run in the page after this one that registers handlers with
// `window.__native.handle(cmd, (args, model) => value)`.
//
// `installFakeNative` is serialised into the page: it must not refer to
// anything outside its own body.

import type { SiteStatus } from "../src/lib/types";

export interface Scenario {
  running: boolean;
  appVersion: string;
  status: Record<string, unknown>;
  sites: SiteStatus[];
  php: Record<string, unknown>[];
  nodes: Record<string, unknown>[];
  fit: Record<string, unknown>[];
  tunnels: Record<string, unknown>[];
  dev: string[];
  dialogAnswer: string;
  picked: string | null;
}

export type Override = { value: unknown } | { error: string } | { hold: true };

/** Answers a command from its arguments and the model; throws a text to fail. */
export type Handler = (args: Record<string, unknown>, model: Scenario) => unknown;

/** What the page's `window.__native` offers the tests and the fixtures. */
export interface FakeNativeControl {
  calls: Call[];
  argumentErrors: string[];
  model: Scenario;
  /** Answers `cmd` with `handler` from now on (after the daemon check). */
  handle(cmd: string, handler: Handler): void;
  override(cmd: string, reply: Override | null): void;
  release(cmd: string, error?: string): void;
}

export interface Call {
  cmd: string;
  args: Record<string, unknown>;
}

export function installFakeNative(scenario: Scenario): void {
  type Args = Record<string, unknown>;
  const model = structuredClone(scenario);
  const calls: Call[] = [];
  const argumentErrors: string[] = [];
  const overrides: Record<string, Override> = {};
  const held: Record<string, { args: Args; resolve: (envelope: string) => void }[]> = {};
  const handlers: Record<string, Handler> = {};

  // Every command's keys, those of the desktop shell's own calls and the
  // commands the daemon answers come from the contract (installed beside
  // this function, see harness.ts).
  const page = window as unknown as {
    __commandArgs: Record<string, [string, string][]>;
    __daemonCommands: string[];
    __checkArgs: (table: unknown, cmd: string, args: Args) => string | null;
  };
  const commands = page.__commandArgs;
  const daemonCommands = new Set(page.__daemonCommands);
  const checkArgs = (cmd: string, args: Args) => page.__checkArgs(commands, cmd, args);

  const unreachable = "daemon unreachable: Connection refused (os error 111)";
  const siteByName = (name: unknown) => model.sites.find((s) => s.name === name);

  function answer(cmd: string, args: Args): unknown {
    if (daemonCommands.has(cmd) && !model.running) throw unreachable;
    if (Object.hasOwn(handlers, cmd)) return handlers[cmd](args, model);
    if (!Object.hasOwn(commands, cmd) && !cmd.startsWith("plugin:"))
      throw `Command ${cmd} not found`;
    switch (cmd) {
      case "daemon_running":
        return model.running;
      case "start_daemon":
        if (model.running) return "already running";
        model.running = true;
        return "daemon started";
      case "stop_daemon":
        model.running = false;
        return "shutting down";
      case "get_status":
        return { ...model.status, site_count: model.sites.length };
      case "list_sites":
        return model.sites;
      case "php_list":
        return model.php;
      case "node_list":
        return model.nodes;
      case "site_fit":
        return model.fit;
      case "doctor":
        return [];
      case "tunnel_list":
        return model.tunnels;
      case "dev_list":
        return model.dev;
      case "sql_capture_status":
        return { enabled: false, note: "SQL capture is off" };
      case "secure_site": {
        const site = siteByName(args.name);
        if (!site) throw `no site named ${args.name}`;
        site.secure = args.enable as boolean;
        return `${args.enable ? "Secured" : "Unsecured"} ${site.hostname}`;
      }
      case "isolate_site": {
        const site = siteByName(args.name);
        if (!site) throw `no site named ${args.name}`;
        site.php = args.version as string;
        return `${site.name} now uses PHP ${args.version}`;
      }
      case "site_node": {
        const site = siteByName(args.name);
        if (!site) throw `no site named ${args.name}`;
        site.node = (args.version as string | null) ?? undefined;
        return args.version
          ? `${site.name} now uses Node ${args.version}`
          : `${site.name} uses the default Node`;
      }
      case "dev_start":
        model.dev.push(String(args.site));
        return `dev started for ${args.site}`;
      case "dev_stop":
        model.dev = model.dev.filter((name) => name !== args.site);
        return `dev stopped for ${args.site}`;
      case "tunnel_start": {
        const site = siteByName(args.site);
        if (!site) throw `no site named ${args.site}`;
        const tunnel = {
          site: site.hostname,
          public_url: `https://${site.name}.share.example`,
          started_at_ms: 0,
          request_count: 0,
        };
        model.tunnels = [tunnel, ...model.tunnels];
        return model.tunnels;
      }
      case "tunnel_stop":
        model.tunnels = model.tunnels.filter((t) => t.site !== args.site);
        return `tunnel for ${args.site} stopped`;
      case "docker_control":
        return `container ${args.id}: ${args.action}`;
      case "forget_site":
        model.sites = model.sites.filter((s) => s.name !== args.name);
        return `forgot ${args.name}`;
      case "park_dir":
        return `parked ${args.path}`;
      case "open_url":
      case "open_path":
        return null;
      case "plugin:app|version":
        return model.appVersion;
      case "plugin:dialog|message":
        return model.dialogAnswer;
      case "plugin:dialog|open":
        return model.picked;
      case "plugin:window|set_theme":
        return null;
      case "plugin:updater|check":
        return null; // no update offered unless a test says otherwise
      default:
        throw `Command ${cmd} not found`;
    }
  }

  const envelope = (fn: () => unknown): string => {
    try {
      const value = fn();
      return JSON.stringify({ ok: true, value: value === undefined ? null : value });
    } catch (error) {
      return JSON.stringify({ ok: false, error: String(error) });
    }
  };

  const handler = {
    postMessage(text: string): Promise<string> {
      const { cmd, args } = JSON.parse(text) as { cmd: string; args: Args };
      calls.push({ cmd, args });
      const override = overrides[cmd];
      if (override && "hold" in override) {
        return new Promise((resolve) => {
          (held[cmd] ??= []).push({ args, resolve });
        });
      }
      const bad = checkArgs(cmd, args);
      if (bad) {
        argumentErrors.push(bad);
        return Promise.resolve(JSON.stringify({ ok: false, error: bad }));
      }
      if (override && "error" in override) {
        return Promise.resolve(JSON.stringify({ ok: false, error: override.error }));
      }
      if (override && "value" in override) {
        return Promise.resolve(JSON.stringify({ ok: true, value: override.value }));
      }
      return Promise.resolve(envelope(() => answer(cmd, args)));
    },
  };

  const control: FakeNativeControl = {
    calls,
    argumentErrors,
    model,
    handle(cmd: string, handler: Handler) {
      handlers[cmd] = handler;
    },
    override(cmd: string, reply: Override | null) {
      if (reply === null) delete overrides[cmd];
      else overrides[cmd] = reply;
    },
    /** Answers the oldest held call of `cmd`, with its own arguments, from the model, or with the given failure. */
    release(cmd: string, error?: string) {
      const call = held[cmd]?.shift();
      if (!call) throw new Error(`no held call of ${cmd}`);
      delete overrides[cmd];
      call.resolve(
        error === undefined
          ? envelope(() => answer(cmd, call.args))
          : JSON.stringify({ ok: false, error }),
      );
    },
  };

  Object.assign(window, {
    webkit: { messageHandlers: { pelto: handler } },
    __native: control,
  });
}
