#pragma once

// One request and one reply over a fresh connection to the daemon's socket.
// Every function here is a coroutine: while it waits on the daemon it holds
// no thread. There is no time-out: a daemon that never answers leaves the
// call waiting, and destroying the waiting coroutine closes its connection.
// What such a daemon can cost is bounded instead: at most kMaxConnections
// connections are open at once, and a call beyond them fails at once.
//
//   auto response = co_await ipc_request(daemon_socket_path(*home), request);

#include <sys/types.h>

#include <asio/awaitable.hpp>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

#include "ipc/ipc_error.h"
#include "ipc/request.h"
#include "ipc/response.h"

namespace pelto::ipc {

// The longest socket path accepted, in bytes.
inline constexpr std::size_t kMaxSocketPath = 103;
// The reply is read in chunks of this size.
inline constexpr std::size_t kReadChunk = 8192;
// The longest reply line accepted, in bytes before its line feed: far beyond
// any real reply, and a bound on what an endless line can take.
inline constexpr std::size_t kMaxReplyLine = std::size_t{64} << 20;
// The most connections to the daemon open at once, in this process. The page
// keeps well under it; a daemon that accepts and never answers cannot hold
// more descriptors than this.
inline constexpr std::size_t kMaxConnections = 96;

// Connects to `socket`, checks that the peer runs as this user or as root,
// writes the request as one line, reads one line back (up to the first line
// feed or the end of the stream, at most kMaxReplyLine bytes) and decodes it
// as a Response. With kMaxConnections connections open it fails at once with
// an Io error saying so.
asio::awaitable<std::expected<Response, IpcError>> ipc_request(const std::filesystem::path& socket,
                                                               const Request& request);

// Whether our daemon answers at `socket`, nothing sent: true when a
// connection can be opened and its peer passes the same check as a request's,
// false only when the socket is missing or refuses the connection (nothing
// runs there). Every other failure is the Io error with its reason: a peer of
// another user (is_foreign_peer()), a path too long for a socket address,
// too many connections open, or any other connect error (too many open
// files, permission, ...).
asio::awaitable<std::expected<bool, IpcError>> daemon_liveness(const std::filesystem::path& socket);

// daemon_liveness with every failure read as false.
asio::awaitable<bool> daemon_ping(const std::filesystem::path& socket);

// The request as sent: compact JSON and one line feed.
std::string request_line(const Request& request);

// Whether a daemon running as user `peer` may serve a client running as `self`.
bool peer_allowed(uid_t peer, uid_t self);

}  // namespace pelto::ipc
