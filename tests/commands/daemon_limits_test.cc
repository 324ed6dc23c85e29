// What a daemon that accepts and never answers, a process out of file
// descriptors, an error line of many megabytes or a start pressed twice may
// cost the command layer: a bounded number of sockets, a clear error instead
// of "not running", an error text of a few KiB, and never a second daemon. A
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
#include <vector>

#include "call_helper.h"
#include "commands/answer.h"
#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"
#include "ipc/client.h"
#include "json/utf8.h"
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
    if (in) {
      const auto record = json::parse(in, nullptr, false);
      if (record.contains("pid")) ::kill(record["pid"].get<pid_t>(), SIGKILL);
    }
    for (const pid_t pid : runs()) ::kill(pid, SIGKILL);
  }

  bool stand_in_started() const { return fs::exists(record_); }

  // The pid of every run of the stand-in, in order.
  std::vector<pid_t> runs() const {
    std::vector<pid_t> out;
    std::ifstream in(runs_);
    for (pid_t pid; in >> pid;) out.push_back(pid);
    return out;
  }

  TempDir dir_;
  fs::path bin_ = dir_.path() / "bin";
  fs::path record_ = dir_.path() / "started.json";
  fs::path runs_ = dir_.path() / "runs.log";
  ScopedEnv env_{{
      {"PATH", bin_.string() + ":" + std::string(::getenv("PATH") ? ::getenv("PATH") : "")},
      {"HOME", dir_.path().string()},
      {"FAKE_PELTO_RECORD", record_.string()},
      {"FAKE_PELTO_RUNS", runs_.string()},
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

// Start pressed twice while the first start still waits for the daemon to
// come up (a double click, or the toolbar's Start and then the content's):
// the tool is run once, and both calls answer with that start's outcome.
TEST_F(DaemonLimits, TwoStartsAtOnceRunTheToolOnce) {
  const ScopedEnv home("PELTO_HOME", (dir_.path() / "home").string());
  const ScopedEnv delay("FAKE_PELTO_DELAY", "1.0");  // the socket opens a second after the run
  Context ctx;
  PendingCall first;
  PendingCall second;
  ASSERT_TRUE(invoke_handler(ctx, "start_daemon", json::object(), first.reply()));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(invoke_handler(ctx, "start_daemon", json::object(), second.reply()));
  for (PendingCall* start : {&first, &second}) {
    const auto outcome = start->wait();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->text, R"("daemon started")");
  }
  EXPECT_EQ(runs().size(), 1u);
  // Once it is up, a start finds it running.
  EXPECT_EQ(call(ctx, "start_daemon", json::object()).text, R"("already running")");
  EXPECT_EQ(runs().size(), 1u);
}

// A daemon's error line of tens of MiB (under the reply-line bound) reaches
// the page cut to a few KiB, on a character boundary, ending with "…".
TEST_F(DaemonLimits, AHugeErrorReachesThePageCut) {
  // "é" is two bytes: the cut falls inside one unless it steps back.
  std::string error = "mail store unreadable: ";
  while (error.size() < (std::size_t{24} << 20)) error += "\u00e9x";
  const json scenario = {{"commands",
                          {{"mail_list", {{"reply", {{"ok", false}, {"error", error}}}}},
                           {"list_sites", {{"reply", {{"ok", false}, {"error", "short"}}}}}}}};
  pelto::testing::FakeDaemonProcess daemon(scenario.dump());
  const ScopedEnv home("PELTO_HOME", daemon.home().string());
  Context ctx;
  const Outcome mail = call(ctx, "mail_list", json::object());
  EXPECT_FALSE(mail.ok);
  EXPECT_LE(mail.text.size(), kMaxErrorText);
  EXPECT_GT(mail.text.size(), kMaxErrorText - 8);
  const std::string_view ellipsis = "\xe2\x80\xa6";
  ASSERT_TRUE(mail.text.ends_with(ellipsis)) << mail.text.substr(mail.text.size() - 8);
  const std::string_view kept(mail.text.data(), mail.text.size() - ellipsis.size());
  EXPECT_EQ(kept, std::string_view(error).substr(0, kept.size()));
  EXPECT_TRUE(pelto::json::is_valid_utf8(mail.text));
  // A short error passes unchanged.
  EXPECT_EQ(call(ctx, "list_sites", json::object()).text, "short");
}

}  // namespace
}  // namespace pelto::commands
