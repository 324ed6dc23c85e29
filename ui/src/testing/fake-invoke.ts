// A scripted stand-in for the native side, for the logic tests: each command
// answers with a value, a failure text, or a function of its arguments
// (which may return a promise the test settles itself). Arguments the
// native side would refuse are refused with its kind of text, before any
// reply.
import { COMMAND_ARGS } from "../lib/contract";
import type { Args, Invoke } from "../lib/transport";
import { checkArgs } from "./check-args";

export class Failure {
  constructor(readonly text: string) {}
}

export const failure = (text: string) => new Failure(text);

export type Reply = unknown | Failure | ((args: Args) => unknown);

export interface Call {
  cmd: string;
  args: Args;
}

export interface FakeNative {
  invoke: Invoke;
  calls: Call[];
  replies: Record<string, Reply>;
  /** Commands called, in order. */
  commands(): string[];
}

export function fakeNative(replies: Record<string, Reply> = {}): FakeNative {
  const calls: Call[] = [];
  const fake: FakeNative = {
    calls,
    replies,
    commands: () => calls.map((call) => call.cmd),
    invoke: async (cmd, args = {}) => {
      calls.push({ cmd, args });
      const refused = checkArgs(COMMAND_ARGS, cmd, args);
      if (refused !== null) throw refused;
      if (!(cmd in fake.replies)) throw `no reply scripted for ${cmd}`;
      let reply = fake.replies[cmd];
      if (typeof reply === "function") reply = await (reply as (a: Args) => unknown)(args);
      if (reply instanceof Failure) throw reply.text;
      return reply === undefined ? null : structuredClone(reply);
    },
  };
  return fake;
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * A reply held until the test gives it: each call waits for an answer of its
 * own, `answer(i, value)` settles the i-th call, `fail(i, text)` fails it.
 */
export function heldReplies() {
  const calls: Deferred<unknown>[] = [];
  return {
    reply: () => {
      const call = deferred();
      calls.push(call);
      return call.promise;
    },
    get count() {
      return calls.length;
    },
    answer: (i: number, value: unknown) => calls[i].resolve(structuredClone(value)),
    fail: (i: number, text: string) => calls[i].reject(text),
  };
}

/** Lets every settled promise's handlers run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}
