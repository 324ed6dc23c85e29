// Message channels: the native side's one way to push to the page, used by a
// single call that streams (the update download). The page registers a
// handler under a fresh id and passes `onEvent: {channel: id}`; the native
// side calls `window.__peltoChannel(id, index, eventJsonText)` for each event,
// before it answers the call. Events reach the handler in index order; the
// handler is dropped when the call settles.
import type { Args, Invoke } from "./transport";

export type ChannelHandler = (event: unknown) => void;

interface Channel {
  handler: ChannelHandler;
  next: number;
  early: Map<number, unknown>;
}

type Deliver = (id: number, index: number, text: string) => void;

declare global {
  interface Window {
    __peltoChannel?: Deliver;
  }
}

const channels = new Map<number, Channel>();
let lastId = 0;

/** Hands one event to its channel's handler, keeping index order. */
export const deliver: Deliver = (id, index, text) => {
  const channel = channels.get(id);
  if (!channel || !Number.isInteger(index) || index < channel.next) return;
  let event: unknown;
  try {
    event = JSON.parse(text);
  } catch {
    return;
  }
  channel.early.set(index, event);
  while (channel.early.has(channel.next)) {
    const next = channel.early.get(channel.next);
    channel.early.delete(channel.next);
    channel.next += 1;
    try {
      channel.handler(next);
    } catch (error) {
      console.error(error);
    }
  }
};

/** Opens a channel; `close` drops its handler. */
export function openChannel(handler: ChannelHandler): { id: number; close: () => void } {
  if (typeof window !== "undefined") window.__peltoChannel = deliver;
  const id = ++lastId;
  channels.set(id, { handler, next: 0, early: new Map() });
  return { id, close: () => void channels.delete(id) };
}

/** Calls `cmd` with a channel for its events under the argument `onEvent`. */
export async function invokeWithChannel(
  invoke: Invoke,
  cmd: string,
  args: Args,
  handler: ChannelHandler,
): Promise<unknown> {
  const channel = openChannel(handler);
  try {
    return await invoke(cmd, { ...args, onEvent: { channel: channel.id } });
  } finally {
    channel.close();
  }
}
