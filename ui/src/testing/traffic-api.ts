// A stand-in for the traffic views' native calls, for the logic tests. Each
// method logs its call and answers from `replies` (a value, a `Failure`, or a
// function of the arguments that may return a promise the test settles);
// a method with no reply holds its call until the test answers it.
import type { TrafficApi, TrafficDeps } from "../views/traffic/deps";
import { Failure } from "./fake-invoke";

export { deferred, failure, settle } from "./fake-invoke";

export interface FakeCall {
  method: keyof TrafficApi;
  args: unknown[];
}

export interface FakeTraffic extends TrafficDeps {
  calls: FakeCall[];
  replies: Partial<Record<keyof TrafficApi, unknown>>;
  clipboard: string[];
  toasts: string[];
  clipboardRefuses: boolean;
  time: number;
  methods(): string[];
}

export function fakeTraffic(replies: Partial<Record<keyof TrafficApi, unknown>> = {}): FakeTraffic {
  const fake: FakeTraffic = {
    calls: [],
    replies,
    clipboard: [],
    toasts: [],
    clipboardRefuses: false,
    time: 0,
    methods: () => fake.calls.map((c) => c.method),
    api: new Proxy({} as TrafficApi, {
      get:
        (_, method: keyof TrafficApi) =>
        async (...args: unknown[]) => {
          fake.calls.push({ method, args });
          let reply = fake.replies[method];
          if (typeof reply === "function") reply = await reply(...args);
          if (reply instanceof Failure) throw reply.text;
          return reply === undefined ? null : structuredClone(reply);
        },
    }),
    writeClipboard: async (text) => {
      if (fake.clipboardRefuses) throw "NotAllowedError: Write permission denied.";
      fake.clipboard.push(text);
    },
    notify: (text) => void fake.toasts.push(text),
    now: () => fake.time,
  };
  return fake;
}
