// Calls share nothing and hold no thread while they wait: everything here
// runs on one thread.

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

}  // namespace
}  // namespace pelto::ipc
