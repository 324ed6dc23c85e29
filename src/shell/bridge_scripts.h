// The scripts that carry the page's calls to the native side.
//
// The message handler `pelto` lives in a script world of its own, which no
// page script can reach. Only in the top frame of our own origin do two small
// scripts connect it to the page: the page world gets
// window.webkit.messageHandlers.pelto.postMessage(text), which passes each
// call as a DOM event to a relay in the bridge's world, which posts it to the
// handler and passes the answer back. Frames, and documents of other origins,
// get neither script, so nothing they run can reach the handler.
#pragma once

namespace pelto::shell {

inline constexpr const char* kBridgeWorld = "pelto-bridge";
inline constexpr const char* kBridgeHandler = "pelto";
inline constexpr const char* kBridgeAllowList[] = {"pelto://localhost/*", nullptr};

// Page world: the transport the page calls.
inline constexpr const char* kPageScript = R"js((() => {
  if (window.top !== window || location.protocol !== 'pelto:' || location.host !== 'localhost') return;
  const pending = new Map();
  let next = 0;
  document.addEventListener('pelto-bridge-reply', (event) => {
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
        document.dispatchEvent(new CustomEvent('pelto-bridge-call', {detail: JSON.stringify({id, text})}));
      });
    },
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({messageHandlers: Object.freeze({pelto})}),
    enumerable: false, configurable: false, writable: false,
  });
})();)js";

// Bridge world: hands each call to the native handler and the answer back.
inline constexpr const char* kRelayScript = R"js((() => {
  if (window.top !== window || location.protocol !== 'pelto:' || location.host !== 'localhost') return;
  const handler = window.webkit.messageHandlers.pelto;
  document.addEventListener('pelto-bridge-call', (event) => {
    let call;
    try {
      call = JSON.parse(event.detail);
    } catch {
      return;
    }
    handler.postMessage(call.text).then((text) => {
      document.dispatchEvent(new CustomEvent('pelto-bridge-reply', {detail: JSON.stringify({id: call.id, text})}));
    });
  });
})();)js";

}  // namespace pelto::shell
