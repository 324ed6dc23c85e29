#include "ipc/client.h"

#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "ipc/line_io.h"
#include "ipc/texts.h"
#include "json/utf8.h"

namespace pelto::ipc {
namespace {

using asio::local::stream_protocol;
using Result = std::expected<Response, IpcError>;

// Shuts down the sending direction and closes the connection when the call
// ends, whichever way it ends (including a coroutine destroyed while waiting).
class ConnectionCloser {
 public:
  explicit ConnectionCloser(stream_protocol::socket& socket) : socket_(socket) {}
  ConnectionCloser(const ConnectionCloser&) = delete;
  ConnectionCloser& operator=(const ConnectionCloser&) = delete;
  ~ConnectionCloser() {
    std::error_code ignored;
    socket_.shutdown(asio::socket_base::shutdown_send, ignored);
    socket_.close(ignored);
  }

 private:
  stream_protocol::socket& socket_;
};

std::atomic<std::size_t> open_connections{0};

// One of the kMaxConnections places for a connection to the daemon, held for
// the whole call: given back when the call ends, whichever way it ends
// (including a coroutine destroyed while waiting).
class ConnectionSlot {
 public:
  // A slot, or none when every one is taken.
  static std::optional<ConnectionSlot> take() {
    std::size_t open = open_connections.load();
    do {
      if (open >= kMaxConnections) return std::nullopt;
    } while (!open_connections.compare_exchange_weak(open, open + 1));
    return ConnectionSlot();
  }
  ConnectionSlot(ConnectionSlot&& other) noexcept : held_(std::exchange(other.held_, false)) {}
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  ~ConnectionSlot() {
    if (held_) open_connections.fetch_sub(1);
  }

 private:
  ConnectionSlot() = default;
  bool held_ = true;
};

IpcError no_free_slot() {
  return IpcError::io(texts::too_many_waiting_calls(kMaxConnections));
}

// Nothing listens at the socket: it does not exist, or nobody accepts on it.
bool nothing_listens(const std::error_code& ec) {
  return ec.category() == asio::system_category() &&
         (ec.value() == ENOENT || ec.value() == ECONNREFUSED);
}

asio::awaitable<std::error_code> connect(stream_protocol::socket& socket,
                                         const std::filesystem::path& path) {
  std::error_code ec;
  co_await socket.async_connect(stream_protocol::endpoint(path.native()),
                                asio::redirect_error(asio::use_awaitable, ec));
  co_return ec;
}

// The daemon must run as this user or as root: anything else could be a
// stranger's process listening where the daemon should be.
std::expected<void, IpcError> check_peer(stream_protocol::socket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return std::unexpected(IpcError::io(std::error_code(errno, std::system_category())));
  }
  if (!peer_allowed(credentials.uid, ::geteuid())) {
    return std::unexpected(IpcError::foreign_peer(credentials.uid));
  }
  return {};
}

}  // namespace

bool peer_allowed(uid_t peer, uid_t self) {
  return peer == self || peer == 0;
}

std::string request_line(const Request& request) {
  std::string line;
  line.reserve(128);
  request.serialize(line);
  line.push_back('\n');
  return line;
}

asio::awaitable<Result> ipc_request(const std::filesystem::path& socket_path,
                                    const Request& request) {
  if (socket_path.native().size() > kMaxSocketPath) {
    co_return std::unexpected(IpcError::io(std::string(texts::kPathTooLong)));
  }
  const auto slot = ConnectionSlot::take();
  if (!slot) co_return std::unexpected(no_free_slot());
  stream_protocol::socket socket(co_await asio::this_coro::executor);
  if (const std::error_code ec = co_await connect(socket, socket_path)) {
    co_return std::unexpected(IpcError::io(ec));
  }
  const ConnectionCloser closer(socket);
  if (auto peer = check_peer(socket); !peer) co_return std::unexpected(peer.error());

  {
    const std::string line = request_line(request);
    if (auto written = co_await write_all(socket, line); !written) {
      co_return std::unexpected(written.error());
    }
  }  // the request's bytes are released before the reply is awaited

  auto line = co_await read_line(socket, kReadChunk, kMaxReplyLine);
  if (!line) co_return std::unexpected(std::move(line.error()));
  if (auto valid = json::validate_utf8(*line); !valid) {
    co_return std::unexpected(IpcError::io(valid.error().to_string()));
  }
  if (line->empty()) co_return std::unexpected(IpcError::closed());
  auto response = decode_response(json::trim_end_whitespace(*line));
  if (!response) co_return std::unexpected(IpcError::json(std::move(response.error())));
  co_return std::move(*response);
}

asio::awaitable<std::expected<bool, IpcError>> daemon_liveness(
    const std::filesystem::path& socket_path) {
  if (socket_path.native().size() > kMaxSocketPath) {
    co_return std::unexpected(IpcError::io(std::string(texts::kPathTooLong)));
  }
  const auto slot = ConnectionSlot::take();
  if (!slot) co_return std::unexpected(no_free_slot());
  stream_protocol::socket socket(co_await asio::this_coro::executor);
  const std::error_code ec = co_await connect(socket, socket_path);
  std::expected<bool, IpcError> live = true;
  if (nothing_listens(ec)) {
    live = false;
  } else if (ec) {
    live = std::unexpected(IpcError::io(ec));
  } else if (auto peer = check_peer(socket); !peer) {
    live = std::unexpected(std::move(peer.error()));
  }
  std::error_code ignored;
  socket.close(ignored);
  co_return live;
}

asio::awaitable<bool> daemon_ping(const std::filesystem::path& socket_path) {
  const auto live = co_await daemon_liveness(socket_path);
  co_return live.value_or(false);
}

}  // namespace pelto::ipc
