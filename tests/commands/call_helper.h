#pragma once

// Calling a command the way the shell does and waiting for its one answer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"
#include "support/temp_dir.h"

namespace pelto::commands::testing {

// A pending call: its answer arrives once, from any thread.
class PendingCall {
 public:
  PendingCall() : state_(std::make_shared<State>()), answer_(state_->promise.get_future()) {}

  Reply reply() {
    return [state = state_](Outcome outcome) {
      if (++state->answers == 1) state->promise.set_value(std::move(outcome));
    };
  }

  // The answer, or none when it has not come within `limit`.
  std::optional<Outcome> wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if (answer_.wait_for(limit) != std::future_status::ready) return std::nullopt;
    if (!value_) value_ = answer_.get();
    return value_;
  }

  bool answered() const { return state_->answers > 0; }
  int answer_count() const { return state_->answers; }

 private:
  struct State {
    std::promise<Outcome> promise;
    std::atomic<int> answers{0};
  };
  std::shared_ptr<State> state_;
  std::future<Outcome> answer_;
  std::optional<Outcome> value_;
};

// Whether `done()` came to hold within `limit`, looking every 5 ms.
inline bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Calls `cmd` and waits for its answer; a name that is not registered gives
// the shell's not-found answer.
inline Outcome call(Context& ctx, std::string_view cmd, nlohmann::json args) {
  PendingCall pending;
  if (!invoke_handler(ctx, cmd, std::move(args), pending.reply()))
    return Outcome{false, "Command " + std::string(cmd) + " not found"};
  auto outcome = pending.wait();
  if (!outcome) return Outcome{false, "<no answer>"};
  return *outcome;
}

using testing_support::TempDir;

// One fake daemon and one command context for a whole test suite; PELTO_HOME
// points at the daemon.
class SharedDaemon : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    daemon_ = new pelto::testing::FakeDaemonProcess(R"({"commands":{}})");
    setenv("PELTO_HOME", daemon_->home().c_str(), 1);
    ctx_ = new Context();
  }
  static void TearDownTestSuite() {
    delete ctx_;
    delete daemon_;
    ctx_ = nullptr;
    daemon_ = nullptr;
  }

  static inline pelto::testing::FakeDaemonProcess* daemon_ = nullptr;
  static inline Context* ctx_ = nullptr;
};

}  // namespace pelto::commands::testing
