// The page with the real command layer behind it: every message the page's
// transport posts goes, through a binding, to a `pelto-bridge` child process
// (the command layer without a window), which talks to a `fake-daemon` on a
// temporary PELTO_HOME. The bridge's answer lines are matched to their calls
// by id and handed back to the page as the envelope text the window would
// give: {"ok":true,"value":…} or {"ok":false,"error":"…"}.
//
// The two programs come from the C++ build (`build/`); `make test` builds
// them before the page's tests run, and the Playwright configuration leaves
// these tests out when they are missing.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { test as base, expect, type Page } from "@playwright/test";
import { DIST, ORIGIN, serveDist } from "../serve";

export const BUILD = resolve(DIST, "../../build");
export const BRIDGE = join(BUILD, "pelto-bridge");
export const FAKE_DAEMON = join(BUILD, "fake-daemon");

/** A reply of the fake daemon's scenario file for one command. */
export type DaemonReply = Record<string, unknown> | "never" | "close";
export interface DaemonScenario {
  commands: Record<string, DaemonReply>;
  default?: DaemonReply;
}

/** The daemon's success reply carrying `data`. */
export const ok = (data: Record<string, unknown> | null = null) => ({
  reply: { ok: true, error: null, data },
});
/** The daemon's failure reply. */
export const failure = (error: string) => ({ reply: { ok: false, error, data: null } });

/** A site record as the daemon sends it. */
export function daemonSite(name: string, extra: Record<string, unknown> = {}) {
  return {
    name,
    hostname: `${name}.test`,
    path: `/home/dev/Code/${name}`,
    document_root: `/home/dev/Code/${name}/public`,
    driver: "laravel",
    php: "8.3",
    secure: false,
    kind: "parked",
    ...extra,
  };
}

/** A daemon with three sites and nothing else going on. */
export function daemonScenario(): DaemonScenario {
  return {
    commands: {
      status: ok({
        status: {
          version: "1.12.4",
          tld: "test",
          http_port: 80,
          https_port: 443,
          dns_port: 53,
          site_count: 3,
          services: [],
        },
      }),
      list_sites: ok({
        sites: [
          daemonSite("shop", { secure: true, node: "20" }),
          daemonSite("blog", { driver: "wordpress", php: "7.4" }),
          daemonSite("api", { driver: "proxy", proxy_to: "http://127.0.0.1:3000" }),
        ],
      }),
      node_list: ok({ nodes: [{ major: "20", installed: true, version: "20.11.1" }] }),
      site_fit: ok({ site_fit: [] }),
      tunnel_list: ok({ tunnels: [] }),
      dev_list: ok({ dev_sites: [] }),
    },
  };
}

export interface Daemon {
  /** The envelope texts the page received for `cmd`, in order. */
  answers(cmd: string): string[];
  /** Every request line the daemon received, in order. */
  requests(): string[];
  /** Replaces the daemon's scenario; it is read again on change. */
  script(scenario: DaemonScenario): void;
}

/** Line-by-line client of a `pelto-bridge` process. */
class Bridge {
  private next = 1;
  private readonly waiting = new Map<number, (envelope: string) => void>();
  private readonly process: ChildProcess;
  readonly answered: { cmd: string; envelope: string }[] = [];

  constructor(env: NodeJS.ProcessEnv) {
    this.process = spawn(BRIDGE, [], { env, stdio: ["pipe", "pipe", "inherit"] });
    createInterface({ input: this.process.stdout! }).on("line", (line) => {
      const answer = JSON.parse(line) as {
        id: number;
        ok: boolean;
        value?: unknown;
        error?: string;
      };
      const resolve = this.waiting.get(answer.id);
      if (!resolve) return;
      this.waiting.delete(answer.id);
      resolve(
        JSON.stringify(
          answer.ok ? { ok: true, value: answer.value } : { ok: false, error: answer.error },
        ),
      );
    });
  }

  /** Sends the page's `{"cmd","args"}` text; resolves with the envelope text. */
  call(text: string): Promise<string> {
    const { cmd, args } = JSON.parse(text) as { cmd: string; args: unknown };
    const id = this.next++;
    return new Promise((resolve) => {
      this.waiting.set(id, (envelope) => {
        this.answered.push({ cmd, envelope });
        resolve(envelope);
      });
      this.process.stdin!.write(JSON.stringify({ id, cmd, args }) + "\n");
    });
  }

  async close(): Promise<void> {
    if (this.process.exitCode !== null) return;
    const ended = new Promise((done) => this.process.once("exit", done));
    this.process.stdin!.end();
    const timer = setTimeout(() => this.process.kill("SIGKILL"), 5000);
    await ended;
    clearTimeout(timer);
  }
}

async function startDaemon(home: string, scenarioFile: string, log: string) {
  const child = spawn(FAKE_DAEMON, ["--scenario", scenarioFile, "--log", log], {
    env: { ...process.env, PELTO_HOME: home },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((ready, fail) => {
    const lines = createInterface({ input: child.stdout! });
    lines.on("line", (line) => {
      if (line === "ready") ready();
    });
    child.once("exit", (code) => fail(new Error(`fake-daemon exited with ${code}`)));
  });
  return child;
}

interface Fixtures {
  /**
   * Opens the page on the command layer; without a scenario no daemon runs.
   * `prepare` gets the home folder first, to lay out what the test needs there.
   */
  openWithDaemon: (
    scenario: DaemonScenario | null,
    prepare?: (home: string) => void,
  ) => Promise<Daemon>;
}

export const test = base.extend<Fixtures>({
  openWithDaemon: async ({ page, context }, use) => {
    const work = mkdtempSync(join(tmpdir(), "pelto-page-"));
    const home = join(work, "home");
    const user = join(work, "user");
    mkdirSync(join(home, "runtimes"), { recursive: true });
    mkdirSync(user);
    // Two registered PHP builds for the version selects; their probes fail
    // at once, which leaves them listed without extension details.
    const build = (version: string) => ({ version, fpm_binary: "/bin/false" });
    writeFileSync(
      join(home, "runtimes", "php-builds.json"),
      JSON.stringify({ builds: { "8.2": build("8.2"), "8.3": build("8.3") } }),
    );
    const scenarioFile = join(work, "scenario.json");
    const log = join(work, "requests.log");
    let daemon: ChildProcess | null = null;
    const bridge = new Bridge({ ...process.env, PELTO_HOME: home, HOME: user });
    await serveDist(context);
    await page.exposeBinding("__peltoBridge", (_source, text: string) => bridge.call(text));

    await use(async (scenario, prepare) => {
      prepare?.(home);
      if (scenario) {
        writeFileSync(scenarioFile, JSON.stringify(scenario));
        daemon = await startDaemon(home, scenarioFile, log);
      }
      await openPage(page);
      return {
        answers: (cmd) => bridge.answered.filter((a) => a.cmd === cmd).map((a) => a.envelope),
        requests: () =>
          existsSync(log)
            ? readFileSync(log, "utf8")
                .split("\n")
                .filter((l) => l !== "")
            : [],
        script: (next) => writeFileSync(scenarioFile, JSON.stringify(next)),
      };
    });

    await page.close();
    await bridge.close();
    if (daemon) {
      const child = daemon as ChildProcess;
      const ended = new Promise((done) => child.once("exit", done));
      child.kill("SIGTERM");
      await ended;
    }
    rmSync(work, { recursive: true, force: true });
  },
});

async function openPage(page: Page) {
  await page.addInitScript(() => {
    const bridge = window as unknown as { __peltoBridge: (text: string) => Promise<string> };
    Object.assign(window, {
      webkit: {
        messageHandlers: { pelto: { postMessage: (text: string) => bridge.__peltoBridge(text) } },
      },
    });
  });
  await page.goto(ORIGIN + "/");
}

export { expect };
