/*
 * Checks the texts of IpcError, the rule on which user may serve, and how write_all deals with a
 * stream that takes few bytes or none. StubbornStream offers the members Asio expects of a
 * writable stream, and run_coroutine drives the writes on a local io_context.
 */
#include "ipc/ipc_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "ipc/client.h"
#include "ipc/line_io.h"
#include "run_coroutine.h"

namespace pelto::ipc {
namespace {

TEST(IpcErrorTest, DisplayTexts) {
  struct Case {
    IpcError error;
    std::string text;
  };
  const Case cases[] = {
      {IpcError::io(std::error_code(ENOENT, std::system_category())),
       "io: No such file or directory (os error 2)"},
      {IpcError::io(std::error_code(ECONNREFUSED, std::system_category())),
       "io: Connection refused (os error 111)"},
      {IpcError::io("write zero"), "io: write zero"},
      {IpcError::json(json::Error("missing field `ok`", 1, 2)),
       "json: missing field `ok` at line 1 column 2"},
      {IpcError::closed(), "connection closed before a full message was received"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.text);
  EXPECT_EQ(IpcError::io(std::error_code(EPIPE, std::system_category())).os_error(), EPIPE);
}

// The peer must have our own uid or be root. It does not work the other way round: for a process
// running as root, a peer with uid 1000 is refused.
TEST(IpcErrorTest, OnlyThisUserOrRootMayServe) {
  struct Case {
    uid_t peer;
    uid_t self;
    bool allowed;
  };
  const Case cases[] = {
      {1000, 1000, true}, {0, 1000, true}, {1001, 1000, false}, {0, 0, true}, {1000, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(peer_allowed(c.peer, c.self), c.allowed) << c.peer;
}

// A stream whose writes accept `accepted` bytes each time.
class StubbornStream {
 public:
  using executor_type = asio::any_io_executor;
  StubbornStream(asio::any_io_executor ex, std::size_t accepted) : ex_(ex), accepted_(accepted) {}
  executor_type get_executor() { return ex_; }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    const std::size_t n = std::min(accepted_, asio::buffer_size(buffers));
    // Counted when the write starts, before its handler has run.
    total_ += n;
    return asio::async_initiate<Token, void(std::error_code, std::size_t)>(
        [this, n](auto handler) {
          // Posted rather than called directly, because an Asio operation must not run its handler
          // inside the initiating call. The handler is moved since it may not be copyable.
          asio::post(ex_,
                     [h = std::move(handler), n]() mutable { std::move(h)(std::error_code{}, n); });
        },
        token);
  }
  std::size_t total() const { return total_; }

 private:
  asio::any_io_executor ex_;
  std::size_t accepted_;
  std::size_t total_ = 0;
};

// Zero bytes accepted without an error must end the write, or a loop that retries the rest would
// spin forever.
TEST(IpcErrorTest, AWriteThatAcceptsNothingIsWriteZero) {
  asio::io_context io;
  StubbornStream none(io.get_executor(), 0);
  StubbornStream trickle(io.get_executor(), 3);
  // The coroutine reaches both streams through this lambda's captures, so the lambda is kept in a
  // variable that outlives the run.
  auto task = [&]() -> asio::awaitable<std::pair<std::string, std::string>> {
    auto zero = co_await write_all(none, "{\"cmd\":\"ping\"}\n");
    auto slow = co_await write_all(trickle, "{\"cmd\":\"ping\"}\n");
    co_return std::pair{zero ? "written" : zero.error().to_string(),
                        slow ? "written" : slow.error().to_string()};
  };
  auto [zero, slow] = testing::run_coroutine(io, task());
  EXPECT_EQ(zero, "io: write zero");
  EXPECT_EQ(slow, "written");
  // The line is 15 bytes long with its line feed, so it takes five writes of 3 bytes, and a total
  // of 15 shows that none was sent twice.
  EXPECT_EQ(trickle.total(), 15u);
}

}  // namespace
}  // namespace pelto::ipc
