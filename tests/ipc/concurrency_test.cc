// Calls share nothing and hold no thread while they wait: everything here
// runs on one thread. How many may wait at once is bounded.

#include <gtest/gtest.h>

#include <asio.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "fake_daemon_process.h"
#include "ipc/client.h"

namespace pelto::ipc {
namespace {

using namespace std::chrono_literals;
using pelto::testing::FakeDaemonProcess;

std::string message_of(const std::expected<Response, IpcError>& response) {
  if (!response) return response.error().to_string();
  if (!response->data) return "(no data)";
  const auto* message = response->data->get_if<ResponseDataVariant::kMessage>();
  return message ? *message : std::string(response->data->key());
}

// Runs `io` until `done()` holds, for at most ten seconds.
template <class Done>
bool run_until(asio::io_context& io, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    io.restart();
    io.run_for(5ms);
  }
  return done();
}

TEST(ConcurrencyTest, AnswersArriveInTheOrderTheDaemonGivesThem) {
  FakeDaemonProcess daemon(R"({"commands": {
    "status": {"reply": {"ok": true, "data": {"message": "slow"}}, "delay_ms": 300},
    "list_sites": {"reply": {"ok": true, "data": {"message": "fast"}}}
  }})");
  const auto socket = daemon.socket_path();
  asio::io_context io(1);
  std::vector<std::string> answers;
  auto call = [&](Request request) -> asio::awaitable<void> {
    answers.push_back(message_of(co_await ipc_request(socket, request)));
  };
  asio::co_spawn(io, call(cmd::Status{}), asio::detached);
  ASSERT_TRUE(run_until(io, [&] { return daemon.requests().size() == 1; }));
  asio::co_spawn(io, call(cmd::ListSites{}), asio::detached);
  ASSERT_TRUE(run_until(io, [&] { return answers.size() == 2; }));
  EXPECT_EQ(answers, (std::vector<std::string>{"fast", "slow"}));
}

TEST(ConcurrencyTest, ManyWaitingCallsDoNotHoldUpANewOne) {
  FakeDaemonProcess daemon(R"({"commands": {
    "get_settings": "never",
    "status": {"reply": {"ok": true, "data": {"message": "now"}}}
  }})");
  const auto socket = daemon.socket_path();
  constexpr std::size_t kWaiting = 64;
  int waiting_done = 0;
  {
    asio::io_context io(1);
    auto waiter = [&]() -> asio::awaitable<void> {
      co_await ipc_request(socket, cmd::GetSettings{});
      ++waiting_done;
    };
    for (std::size_t i = 0; i < kWaiting; ++i) asio::co_spawn(io, waiter(), asio::detached);
    ASSERT_TRUE(run_until(io, [&] { return daemon.requests().size() == kWaiting; }));

    std::optional<std::string> answer;
    auto asker = [&]() -> asio::awaitable<void> {
      answer = message_of(co_await ipc_request(socket, cmd::Status{}));
    };
    asio::co_spawn(io, asker(), asio::detached);
    ASSERT_TRUE(run_until(io, [&] { return answer.has_value(); }));
    EXPECT_EQ(answer, "now");
    EXPECT_EQ(waiting_done, 0);
  }  // the waiting calls are dropped here, and their connections closed

  asio::io_context again(1);
  std::optional<std::string> answer;
  auto asker = [&]() -> asio::awaitable<void> {
    answer = message_of(co_await ipc_request(socket, cmd::Status{}));
  };
  asio::co_spawn(again, asker(), asio::detached);
  ASSERT_TRUE(run_until(again, [&] { return answer.has_value(); }));
  EXPECT_EQ(answer, "now");
  EXPECT_EQ(waiting_done, 0);
}

// A daemon that accepts and never answers holds at most kMaxConnections
// connections; calls beyond them fail at once with a text saying so, and the
// places come back when the waiting calls are dropped.
TEST(ConcurrencyTest, CallsBeyondTheBoundFailAtOnce) {
  FakeDaemonProcess daemon(R"({"commands": {"get_settings": "never"}})");
  const auto socket = daemon.socket_path();
  const std::string refused =
      "io: too many calls waiting for the daemon (at most " + std::to_string(kMaxConnections) + ")";
  constexpr std::size_t kBeyond = 5;
  std::vector<std::string> failed;
  {
    asio::io_context io(1);
    auto waiter = [&]() -> asio::awaitable<void> {
      failed.push_back(message_of(co_await ipc_request(socket, cmd::GetSettings{})));
    };
    for (std::size_t i = 0; i < kMaxConnections + kBeyond; ++i) {
      asio::co_spawn(io, waiter(), asio::detached);
    }
    ASSERT_TRUE(run_until(io, [&] {
      return failed.size() == kBeyond && daemon.requests().size() == kMaxConnections;
    }));
    EXPECT_EQ(failed, std::vector<std::string>(kBeyond, refused));

    // A liveness test needs a connection too: it fails the same way, and does
    // not read as "not running".
    std::optional<std::string> live;
    auto test = [&]() -> asio::awaitable<void> {
      const auto answer = co_await daemon_liveness(socket);
      live = answer ? (*answer ? "true" : "false") : answer.error().to_string();
    };
    asio::co_spawn(io, test(), asio::detached);
    ASSERT_TRUE(run_until(io, [&] { return live.has_value(); }));
    EXPECT_EQ(live, refused);
  }  // the waiting calls are dropped here, and their places given back

  // Every place is free again: as many calls wait once more, none refused.
  failed.clear();
  asio::io_context again(1);
  auto waiter = [&]() -> asio::awaitable<void> {
    failed.push_back(message_of(co_await ipc_request(socket, cmd::GetSettings{})));
  };
  for (std::size_t i = 0; i < kMaxConnections; ++i) {
    asio::co_spawn(again, waiter(), asio::detached);
  }
  ASSERT_TRUE(run_until(again, [&] { return daemon.requests().size() == 2 * kMaxConnections; }));
  EXPECT_TRUE(failed.empty());
}

}  // namespace
}  // namespace pelto::ipc
