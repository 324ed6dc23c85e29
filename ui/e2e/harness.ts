// Serves the built page (see serve.ts), installs the fake native side before
// the page's script runs, and hands the tests a handle on it.
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { test as base, expect, type Page } from "@playwright/test";
import {
  installFakeNative,
  type Call,
  type FakeNativeControl,
  type Override,
  type Scenario,
} from "./fake-native";
import { ORIGIN, serveDist } from "./serve";
import { COMMAND_ARGS, DAEMON_COMMANDS, SHELL_CALL_ARGS } from "../src/lib/contract";
import { checkArgs } from "../src/testing/check-args";
import { site } from "../src/testing/fixtures";

export { DIST, ORIGIN } from "./serve";
export { site } from "../src/testing/fixtures";

const HERE = dirname(fileURLToPath(import.meta.url));
export const ARTIFACTS = resolve(HERE, "../../test-artifacts");

export function scenario(extra: Partial<Scenario> = {}): Scenario {
  return {
    running: true,
    appVersion: "1.12.4",
    status: { version: "1.12.4", tld: "test", http_port: 80, https_port: 443, services: [] },
    sites: [
      site("shop", { node: "20", secure: true }),
      site("blog", { driver: "wordpress", php: "7.4", path: "/home/dev/Sites/blog" }),
      site("api", { driver: "proxy", proxy_to: "http://127.0.0.1:3000" }),
      site("grafana", {
        driver: "proxy",
        docker: true,
        docker_id: "4f2a9c",
        docker_running: true,
        proxy_to: "127.0.0.1:3001",
        secure: true,
      }),
      site("docs", { driver: "static", php: "8.2" }),
    ],
    php: [{ version: "8.3" }, { version: "8.2" }],
    nodes: [
      { major: "22", installed: true },
      { major: "20", installed: true },
      { major: "18", installed: false },
    ],
    fit: [
      {
        site: "shop",
        problems: [
          {
            detail: "ext-intl is missing",
            needed_by: ["laravel/framework", "a/b", "c/d", "e/f"],
            dev_only: false,
          },
          { detail: "xdebug for tests", needed_by: [], dev_only: true },
        ],
      },
    ],
    tunnels: [],
    dev: [],
    dialogAnswer: "Ok",
    picked: null,
    ...extra,
  };
}

export class Native {
  constructor(private readonly page: Page) {}

  calls(cmd?: string): Promise<Call[]> {
    return this.page.evaluate(
      (c) => (window as any).__native.calls.filter((x: Call) => !c || x.cmd === c),
      cmd ?? null,
    );
  }

  argumentErrors(): Promise<string[]> {
    return this.page.evaluate(() => (window as any).__native.argumentErrors);
  }

  /** The refusals so far, cleared: for a test that sends a refused argument on purpose. */
  takeArgumentErrors(): Promise<string[]> {
    return this.page.evaluate(() => (window as any).__native.argumentErrors.splice(0));
  }

  override(cmd: string, reply: Override | null): Promise<void> {
    return this.page.evaluate(([c, r]) => (window as any).__native.override(c, r), [
      cmd,
      reply,
    ] as const);
  }

  release(cmd: string, error?: string): Promise<void> {
    return this.page.evaluate(([c, e]) => (window as any).__native.release(c, e), [
      cmd,
      error,
    ] as const);
  }
}

/**
 * A view's scripted native replies, made by `defineFixture` and handed to
 * `open` after the scenario.
 */
export interface NativeFixture {
  content: string;
}

/**
 * Defines a fixture: `install` runs in the page, after the stand-in for the
 * native side is in place and before the page's own script, with the
 * stand-in's control and `arg`. It registers replies with
 * `native.handle(cmd, (args, model) => value)`; a handler throws a text to
 * fail the call. `install` is serialised into the page, so it may use only
 * its parameters, and `arg` must be plain JSON.
 */
export function defineFixture<A>(
  install: (native: FakeNativeControl, arg: A) => void,
): (arg: A) => NativeFixture {
  return (arg) => ({
    content: `(${install.toString()})(window.__native, ${JSON.stringify(arg) ?? "undefined"});`,
  });
}

interface Fixtures {
  served: string[];
  /** `navigator.platform` as the page sees it; the browser's own when unset. */
  platform: string | undefined;
  open: (s?: Scenario, ...fixtures: NativeFixture[]) => Promise<Native>;
}

export const test = base.extend<Fixtures>({
  served: async ({}, use) => {
    await use([]);
  },
  platform: [undefined, { option: true }],
  open: async ({ page, context, served, platform }, use) => {
    await serveDist(context, served);
    if (platform !== undefined) {
      await page.addInitScript((value) => {
        Object.defineProperty(Navigator.prototype, "platform", { get: () => value });
      }, platform);
    }
    await use(async (s = scenario(), ...fixtures) => {
      await page.addInitScript({
        content: `window.__commandArgs = ${JSON.stringify({ ...COMMAND_ARGS, ...SHELL_CALL_ARGS })};
          window.__daemonCommands = ${JSON.stringify(DAEMON_COMMANDS)};
          window.__checkArgs = ${checkArgs.toString()};`,
      });
      await page.addInitScript(installFakeNative, s);
      for (const fixture of fixtures) await page.addInitScript({ content: fixture.content });
      await page.goto(ORIGIN + "/");
      return new Native(page);
    });
  },
});

// No test may leave a call whose arguments the native side would refuse.
test.afterEach(async ({ page }) => {
  const errors = await page
    .evaluate(() => (window as any).__native?.argumentErrors ?? [])
    .catch(() => []);
  expect(errors).toEqual([]);
});

export { expect };
