#pragma once

// The two ways a command talks to the daemon. Each failure is one text that
// the page shows unchanged:
//   "could not determine a config directory for the current platform"
//   "daemon unreachable: " + the IpcError's text
//   "empty daemon response"         ok true without data
//   the daemon's own error text      ok false (also when empty)
//   "unknown daemon error"          ok false without error
//
//   auto sites = co_await daemon_call(cmd::ListSites{});
//   auto text = co_await daemon_action(cmd::Secure{name, true});

#include <asio/awaitable.hpp>
#include <expected>
#include <string>

#include "ipc/request.h"
#include "ipc/response.h"

namespace pelto::ipc {

// Sends `request` to the daemon under pelto_home() and returns the reply's payload.
asio::awaitable<std::expected<ResponseData, std::string>> daemon_call(Request request);

// As daemon_call; returns the text of a `message` payload, or "ok" for any other.
asio::awaitable<std::expected<std::string, std::string>> daemon_action(Request request);

// How daemon_call judges a reply envelope.
std::expected<ResponseData, std::string> response_outcome(Response response);

}  // namespace pelto::ipc
