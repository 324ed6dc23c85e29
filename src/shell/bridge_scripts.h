// The scripts that carry the page's calls to the native side.
//
// The message handler `pelto` lives in a script world of its own, which no
// page script can reach. Only in the top frame of our own origin do two small
// scripts connect it to the page: the page world gets
// window.webkit.messageHandlers.pelto.postMessage(text), which passes each
// call as a DOM event to a relay in the bridge's world, which posts it to the
// handler and passes the answer back. Frames, and documents of other origins,
// get neither script.
//
// The events travel on a private element that is never in the document: at
// document start the page side offers it to the relay by a handshake on the
// document (whichever of the two scripts runs first, the relay takes the first
// offer and then stops listening), before any frame exists that could listen
// or offer one of its own. A same-origin frame could still call the page
// side's function through its parent, so the relay refuses every call while
// the document holds a frame whose document it can reach. A frame of another
// origin, or a sandboxed one such as the mail view's (an opaque origin, as
// are the frames inside it), cannot reach the page's function and leaves the
// bridge open.
#pragma once

namespace pelto::shell {

inline constexpr const char* kBridgeWorld = "pelto-bridge";
inline constexpr const char* kBridgeHandler = "pelto";
inline constexpr const char* kBridgeAllowList[] = {"pelto://localhost/*", nullptr};

// Page world: the transport the page calls.
inline constexpr const char* kPageScript = R"js((() => {
  if (window.top !== window || location.protocol !== 'pelto:' || location.host !== 'localhost') return;
  const channel = document.createElement('span');
  const offer = () => document.dispatchEvent(new MouseEvent('pelto-bridge-offer', {relatedTarget: channel}));
  document.addEventListener('pelto-bridge-ready', offer, {once: true});
  offer();
  const pending = new Map();
  let next = 0;
  channel.addEventListener('pelto-bridge-reply', (event) => {
    const reply = JSON.parse(event.detail);
    const resolve = pending.get(reply.id);
    if (resolve) {
      pending.delete(reply.id);
      resolve(reply.text);
    }
  });
  const pelto = Object.freeze({
    postMessage(text) {
      return new Promise((resolve) => {
        const id = ++next;
        pending.set(id, resolve);
        channel.dispatchEvent(new CustomEvent('pelto-bridge-call', {detail: JSON.stringify({id, text})}));
      });
    },
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({messageHandlers: Object.freeze({pelto})}),
    enumerable: false, configurable: false, writable: false,
  });
})();)js";

// Bridge world: hands each call to the native handler and the answer back.
// The refusal is the envelope of texts::kRefusedSender.
inline constexpr const char* kRelayScript = R"js((() => {
  if (window.top !== window || location.protocol !== 'pelto:' || location.host !== 'localhost') return;
  const handler = window.webkit.messageHandlers.pelto;
  const refused = '{"ok":false,"error":"calls are accepted only from the Pelto page"}';
  const holdsSameOriginFrame = () => {
    for (let i = 0; i < window.length; i++) {
      try {
        if (window[i].document) return true;
      } catch {
        // another origin: its document is out of reach, and so is ours from it
      }
    }
    return false;
  };
  const relay = (channel) => (event) => {
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    const answer = (text) =>
      channel.dispatchEvent(new CustomEvent('pelto-bridge-reply', {detail: JSON.stringify({id: call.id, text})}));
    if (holdsSameOriginFrame()) {
      answer(refused);
      return;
    }
    // The native side answers with the envelope as the reply's message text,
    // which the handler's promise rejects with. A value it resolves with
    // (none is sent) is passed on as well; the page refuses what is not an
    // envelope.
    handler.postMessage(call.text).then(answer, (error) => answer(error.message));
  };
  const take = (event) => {
    const channel = event.relatedTarget;
    if (!(channel instanceof Element) || channel.isConnected) return;
    document.removeEventListener('pelto-bridge-offer', take);
    channel.addEventListener('pelto-bridge-call', relay(channel));
    document.dispatchEvent(new Event('pelto-bridge-ready'));
  };
  document.addEventListener('pelto-bridge-offer', take);
  document.dispatchEvent(new Event('pelto-bridge-ready'));
})();)js";

}  // namespace pelto::shell
