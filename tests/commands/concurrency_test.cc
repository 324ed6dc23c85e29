// Calls run side by side: answers come in the order they finish, and a call
// that waits on the daemon holds no worker thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "call_helper.h"
#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"

namespace pelto::commands {
namespace {

using nlohmann::json;
using testing::PendingCall;
using testing::wait_until;

class Concurrency : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    daemon_ = new pelto::testing::FakeDaemonProcess(R"({"commands":{}})");
    setenv("PELTO_HOME", daemon_->home().c_str(), 1);
  }
  static void TearDownTestSuite() { delete daemon_; }
  static pelto::testing::FakeDaemonProcess* daemon_;
};

pelto::testing::FakeDaemonProcess* Concurrency::daemon_ = nullptr;

TEST_F(Concurrency, AnswersComeInTheOrderTheyFinish) {
  // The first dev_list is answered late, the second at once.
  daemon_->set_scenario(R"({"commands":{"dev_list":{"sequence":[
      {"reply":{"ok":true,"data":{"dev_sites":["first"]}},"delay_ms":400},
      {"reply":{"ok":true,"data":{"dev_sites":["second"]}}}]}}})");
  Context ctx;
  std::mutex mutex;
  std::vector<std::string> order;
  auto record = [&](Outcome outcome) {
    std::lock_guard lock(mutex);
    order.push_back(outcome.text);
  };
  const std::size_t logged = daemon_->requests().size();
  ASSERT_TRUE(invoke_handler(ctx, "dev_list", json::object(), record));
  // The second call starts once the daemon holds the first.
  ASSERT_TRUE(
      wait_until([&] { return daemon_->requests().size() > logged; }, std::chrono::seconds(10)));
  ASSERT_TRUE(invoke_handler(ctx, "dev_list", json::object(), record));
  ASSERT_TRUE(wait_until(
      [&] {
        std::lock_guard lock(mutex);
        return order.size() == 2;
      },
      std::chrono::seconds(10)));
  EXPECT_EQ(order, (std::vector<std::string>{R"(["second"])", R"(["first"])"}));
}

TEST_F(Concurrency, WaitingCallsHoldNoWorkerThread) {
  daemon_->set_scenario(R"({"commands":{"list_sites":"never",
      "dev_list":{"reply":{"ok":true,"data":{"dev_sites":[]}}}}})");
  const std::size_t logged = daemon_->requests().size();
  constexpr int kWaiting = 64;
  std::vector<PendingCall> waiting(kWaiting);
  {
    Context ctx(runtime::RuntimeOptions{.worker_threads = 2, .blocking_threads = 1});
    for (auto& call : waiting) ASSERT_TRUE(invoke_handler(ctx, "list_sites", {}, call.reply()));
    ASSERT_TRUE(wait_until([&] { return daemon_->requests().size() == logged + kWaiting; },
                           std::chrono::seconds(20)));

    // Every worker would be taken if a waiting call held one.
    PendingCall fresh;
    ASSERT_TRUE(invoke_handler(ctx, "dev_list", json::object(), fresh.reply()));
    auto outcome = fresh.wait(std::chrono::seconds(10));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->text, "[]");
    PendingCall running;
    ASSERT_TRUE(invoke_handler(ctx, "daemon_running", json::object(), running.reply()));
    auto alive = running.wait(std::chrono::seconds(10));
    ASSERT_TRUE(alive.has_value());
    EXPECT_EQ(alive->text, "true");

    for (auto& call : waiting) EXPECT_FALSE(call.answered());
  }
  // The context took its runtime with it: every waiting call was answered.
  for (auto& call : waiting) {
    auto outcome = call.wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->text, "command list_sites was cancelled before it answered");
    EXPECT_EQ(call.answer_count(), 1);
  }
}

// The synchronous commands answer before invoke_handler returns; a task
// command is still pending then.
TEST_F(Concurrency, SynchronousCommandsAnswerBeforeReturning) {
  daemon_->set_scenario(R"({"commands":{"list_sites":{"reply":{"ok":true,"data":{"sites":[]}},
      "delay_ms":300}}})");
  Context ctx;
  PendingCall open;
  ASSERT_TRUE(invoke_handler(ctx, "open_url", json{{"url", std::string("a\0b", 3)}}, open.reply()));
  ASSERT_TRUE(open.answered());
  EXPECT_EQ(open.wait()->text, "nul byte found in provided data");

  PendingCall sites;
  ASSERT_TRUE(invoke_handler(ctx, "list_sites", json::object(), sites.reply()));
  EXPECT_FALSE(sites.answered());
  EXPECT_EQ(sites.wait()->text, "[]");
}

}  // namespace
}  // namespace pelto::commands
