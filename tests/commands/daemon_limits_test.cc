// What a daemon that accepts and never answers, or a process out of file
// descriptors, may cost the command layer: a bounded number of sockets, a
// clear error instead of "not running", and never a second daemon. A
// recording stand-in for the command-line tool is first on PATH, so a daemon
// started by mistake would leave its record.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "call_helper.h"
#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"
#include "ipc/client.h"
#include "support/descriptors_exhausted.h"
#include "support/scoped_env.h"

namespace pelto::commands {
namespace {

using nlohmann::json;
using testing::call;
using testing::PendingCall;
using testing::wait_until;
using testing_support::DescriptorsExhausted;
using testing_support::ScopedEnv;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The sockets this process has open.
std::size_t open_sockets() {
  std::size_t count = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    const auto target = fs::read_symlink(entry.path(), ec);
    if (!ec && target.native().starts_with("socket:")) ++count;
  }
  return count;
}

class DaemonLimits : public ::testing::Test {
 protected:
  DaemonLimits() {
    fs::create_directories(bin_);
    fs::create_symlink(PELTO_SOURCE_DIR "/tests/os/fake_pelto.py", bin_ / "pelto");
  }

  ~DaemonLimits() override {
    // A stand-in that was started ends here, by its pid.
    std::ifstream in(record_);
    if (!in) return;
    const auto record = json::parse(in, nullptr, false);
    if (record.contains("pid")) ::kill(record["pid"].get<pid_t>(), SIGKILL);
  }

  bool stand_in_started() const { return fs::exists(record_); }

  TempDir dir_;
  fs::path bin_ = dir_.path() / "bin";
  fs::path record_ = dir_.path() / "started.json";
  ScopedEnv env_{{
      {"PATH", bin_.string() + ":" + std::string(::getenv("PATH") ? ::getenv("PATH") : "")},
      {"HOME", dir_.path().string()},
      {"FAKE_PELTO_RECORD", record_.string()},
      {"FAKE_PELTO_DELAY", "0"},
      {"FAKE_PELTO_LIFETIME", "5"},
  }};
};

// The page's refresh (is it running, then the state) and a view's poll, fired
// far faster than the page does, at a daemon that never answers.
TEST_F(DaemonLimits, AHungDaemonHoldsBoundedSocketsAndIsNeverReportedDown) {
  pelto::testing::FakeDaemonProcess daemon(R"({"commands":{},"default":"never"})");
  const ScopedEnv home("PELTO_HOME", daemon.home().string());
  const std::string refused = "too many calls waiting for the daemon (at most " +
                              std::to_string(ipc::kMaxConnections) + ")";
  const std::size_t before = open_sockets();
  std::size_t most = before;
  std::deque<PendingCall> reads;
  std::deque<PendingCall> running;
  {
    Context ctx;
    for (int tick = 0; tick < 200; ++tick) {
      for (const char* cmd : {"get_status", "list_sites", "request_log"}) {
        json args = std::string_view(cmd) == "request_log" ? json{{"site", nullptr}, {"limit", 200}}
                                                           : json::object();
        ASSERT_TRUE(invoke_handler(ctx, cmd, std::move(args), reads.emplace_back().reply()));
      }
      ASSERT_TRUE(
          invoke_handler(ctx, "daemon_running", json::object(), running.emplace_back().reply()));
      most = std::max(most, open_sockets());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The daemon holds as many calls as the bound allows; every other one
    // has its answer.
    auto settled = [&] {
      const auto answered = std::count_if(reads.begin(), reads.end(),
                                          [](const PendingCall& c) { return c.answered(); });
      return daemon.requests().size() == ipc::kMaxConnections &&
             static_cast<std::size_t>(answered) == reads.size() - ipc::kMaxConnections &&
             std::all_of(running.begin(), running.end(),
                         [](const PendingCall& c) { return c.answered(); });
    };
    ASSERT_TRUE(wait_until(settled, std::chrono::seconds(30)));
    most = std::max(most, open_sockets());

    for (auto& read : reads) {
      if (!read.answered()) continue;
      const auto outcome = read.wait();
      EXPECT_FALSE(outcome->ok);
      EXPECT_EQ(outcome->text, "daemon unreachable: io: " + refused);
    }
    std::size_t refusals = 0;
    for (auto& test : running) {
      const auto outcome = test.wait();
      EXPECT_NE(outcome->text, "false");  // the daemon is there, only busy
      if (!outcome->ok) {
        EXPECT_EQ(outcome->text, "io: " + refused);
        ++refusals;
      }
    }
    EXPECT_GT(refusals, 0u);

    // Pressing "Start daemon" now starts nothing.
    const Outcome started = call(ctx, "start_daemon", json::object());
    EXPECT_FALSE(started.ok);
    EXPECT_EQ(started.text, "io: " + refused);
    EXPECT_FALSE(stand_in_started());
  }
  EXPECT_LE(most - before, ipc::kMaxConnections);
  // The waiting calls went with the context, and their sockets with them.
  EXPECT_EQ(open_sockets(), before);
  for (auto& read : reads) EXPECT_TRUE(read.answered());
}

// Out of descriptors the socket cannot even be tried: that is no sign of a
// daemon that is down, so it is reported and nothing is started. With
// descriptors to spare the same call does start the stand-in.
TEST_F(DaemonLimits, OutOfDescriptorsTheDaemonIsNotReportedDownNorStarted) {
  const ScopedEnv home("PELTO_HOME", (dir_.path() / "home").string());
  Context ctx;
  // Nothing listens: the runtime sets up its event loop on the way.
  EXPECT_EQ(call(ctx, "daemon_running", json::object()).text, "false");

  Outcome running{};
  Outcome started{};
  {
    const DescriptorsExhausted full;
    running = call(ctx, "daemon_running", json::object());
    started = call(ctx, "start_daemon", json::object());
  }
  const std::string too_many = "io: Too many open files (os error 24)";
  EXPECT_FALSE(running.ok);
  EXPECT_EQ(running.text, too_many);
  EXPECT_FALSE(started.ok);
  EXPECT_EQ(started.text, too_many);
  EXPECT_FALSE(stand_in_started());

  EXPECT_EQ(call(ctx, "start_daemon", json::object()).text, R"("daemon started")");
  EXPECT_TRUE(stand_in_started());
}

}  // namespace
}  // namespace pelto::commands
