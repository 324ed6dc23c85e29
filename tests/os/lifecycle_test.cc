/*
 * Checks how the daemon is tested, started and restarted, with the outside world replaced through
 * the functions of a DaemonControl. The first half scripts the answers and records pings, pauses
 * and restart requests in a Log, so waits of many seconds finish at once and can be counted
 * exactly. The second half launches a fake tool as a real process, pings its real socket and
 * shortens the pauses by a divisor. Both halves drive the coroutines to their end with run().
 */
#include "os/lifecycle.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <asio.hpp>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "os/fixtures.h"
#include "os/texts.h"

namespace pelto::os {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempDir;

constexpr std::string_view kNoHome =
    "could not determine a config directory for the current platform";

// Runs a coroutine to its end on an io_context of its own and returns its value. An exception from
// the task is rethrown in the completion handler, leaves io.run() and so reaches the calling test.
// `out` is filled by the time io.run() returns normally, because the context runs out of work only
// once the task has completed.
template <class T>
T run(asio::awaitable<T> task) {
  asio::io_context io;
  std::optional<T> out;
  asio::co_spawn(io, std::move(task), [&](std::exception_ptr error, T value) {
    if (error) std::rethrow_exception(error);
    out = std::move(value);
  });
  io.run();
  return std::move(*out);
}

// What the lifecycle did through its DaemonControl.
struct Log {
  // With the default no test ever succeeds.
  int ping_up_from = INT_MAX;          // the n-th liveness test (from 1) and later succeed
  std::optional<std::string> foreign;  // every liveness test finds this refusal
  std::optional<std::string> failure;  // every liveness test fails for this reason
  // Counts only the tests that got a yes or no; a foreign or failing one returns before the
  // increment, while `pinged` records those too.
  int pings = 0;
  std::vector<std::string> pinged;
  std::vector<long> pauses;
  int restart_requests = 0;
  int cli_lookups = 0;
};

// With ping_up_from = 4 the first three calls give false and the fourth and later ones true. The
// flag in PingFailure separates a socket refused as foreign (true) from one that could not be
// tried (false), which daemon_running treats differently.
asio::awaitable<std::expected<bool, PingFailure>> scripted_ping(Log* log, std::string path) {
  log->pinged.push_back(std::move(path));
  if (log->foreign) co_return std::unexpected(PingFailure{*log->foreign, true});
  if (log->failure) co_return std::unexpected(PingFailure{*log->failure, false});
  co_return ++log->pings >= log->ping_up_from;
}
asio::awaitable<void> recorded_pause(Log* log, std::chrono::milliseconds d) {
  log->pauses.push_back(static_cast<long>(d.count()));
  co_return;
}
asio::awaitable<void> recorded_restart(Log* log, std::string) {
  ++log->restart_requests;
  co_return;
}

// The lambdas hold a reference to `log`, so it must outlive the returned control. They are not
// coroutines themselves: they call free functions whose parameters live in the coroutine frame, so
// a suspended task does not depend on the lambda object for its captures.
DaemonControl scripted(Log& log, std::optional<std::string> home, std::string plist) {
  DaemonControl c;
  c.home = [home]() -> std::expected<std::string, std::string> {
    if (home) return *home;
    return std::unexpected(std::string(kNoHome));
  };
  c.ping = [&log](std::string path) { return scripted_ping(&log, std::move(path)); };
  c.pause = [&log](std::chrono::milliseconds d) { return recorded_pause(&log, d); };
  c.request_restart = [&log](std::string path) { return recorded_restart(&log, std::move(path)); };
  c.plist_path = std::move(plist);
  c.locate_cli = [&log] {
    ++log.cli_lookups;
    // Nothing exists at this path, so a start attempted by mistake could not launch a real tool.
    return std::string("/nonexistent/pelto");
  };
  return c;
}

// Builds an expected pause list: pauses({800}, 4, 500) is 800 followed by four times 500.
std::vector<long> pauses(std::initializer_list<long> first, int repeat, long each) {
  std::vector<long> out(first);
  out.insert(out.end(), static_cast<std::size_t>(repeat), each);
  return out;
}

TEST(LifecycleTest, TextsAreExact) {
  // Only the byte lengths are pinned here, so an edit that changes a length must also change the
  // number.
  EXPECT_EQ(texts::kServiceWaitFailed.size(), 152u);
  EXPECT_EQ(texts::kRestartWaitFailed.size(), 86u);
}

TEST(LifecycleTest, WithoutAHomeNothingIsTouched) {
  Log log;
  const auto control = scripted(log, std::nullopt, "/nonexistent.plist");
  // Without a home the liveness question has a plain answer, not running, while the two commands
  // pass on the reason the home is unknown.
  EXPECT_EQ(run(daemon_running(control)), false);
  EXPECT_EQ(run(start_daemon(control)), std::unexpected(std::string(kNoHome)));
  EXPECT_EQ(run(restart_daemon(control)), std::unexpected(std::string(kNoHome)));
  EXPECT_EQ(log.pings, 0);
  EXPECT_EQ(log.restart_requests, 0);
  EXPECT_EQ(log.cli_lookups, 0);
}

TEST(LifecycleTest, DaemonRunningTestsTheHomesSocket) {
  Log log;
  log.ping_up_from = 2;
  const auto control = scripted(log, "/srv/home", "/nonexistent.plist");
  EXPECT_EQ(run(daemon_running(control)), false);
  EXPECT_EQ(run(daemon_running(control)), true);
  EXPECT_EQ(log.pinged,
            (std::vector<std::string>{"/srv/home/run/peltod.sock", "/srv/home/run/peltod.sock"}));
  // An empty home gives a relative path, not `/run/peltod.sock` at the root of the file system.
  EXPECT_EQ(daemon_socket_path(""), "run/peltod.sock");
}

TEST(LifecycleTest, ASocketOfAnotherUserIsNotOurDaemonAndSaysSo) {
  Log log;
  log.foreign = "io: daemon socket is owned by another user (uid 65534)";
  const auto control = scripted(log, "/srv/home", "/nonexistent.plist");
  // A foreign socket means that our daemon is not running, so this is false and not an error;
  // start_daemon refuses with the text instead.
  EXPECT_EQ(run(daemon_running(control)), false);
  EXPECT_EQ(run(start_daemon(control)), std::unexpected(*log.foreign));
  EXPECT_EQ(log.cli_lookups, 0);  // nothing was started
}

// A socket that could not be tried (too many open files, permission, ...)
// says nothing about the daemon: it is reported, and nothing is started.
TEST(LifecycleTest, ALivenessTestThatCannotTellIsAnErrorAndStartsNothing) {
  Log log;
  log.failure = "io: Too many open files (os error 24)";
  const auto control = scripted(log, "/srv/home", "/nonexistent.plist");
  EXPECT_EQ(run(daemon_running(control)), std::unexpected(*log.failure));
  EXPECT_EQ(run(start_daemon(control)), std::unexpected(*log.failure));
  // One liveness test for each of the two calls: a failure is not tried again.
  EXPECT_EQ(log.pinged.size(), 2u);
  EXPECT_EQ(log.cli_lookups, 0);
  EXPECT_TRUE(log.pauses.empty());
}

TEST(LifecycleTest, ServiceAndRestartWaitsCountTheirTests) {
  TempDir dir;
  const std::string home = dir / "home";
  const std::string plist = dir / "service.plist";
  // The service file names the same home as the control. That makes start_daemon wait for the
  // service to bring the daemon up instead of launching the tool, as it does when the file is
  // missing.
  testing::write_file(plist, "<key>PELTO_HOME</key>\n<string>" + home + "</string>\n");
  const std::string service_failed(texts::kServiceWaitFailed);
  const std::string restart_failed(texts::kRestartWaitFailed);

  enum class Command { kStart, kRestart };
  struct Case {
    const char* name;
    Command command;
    int up_from;
    LifecycleResult result;
    int pings;
    std::vector<long> pauses;
    int restart_requests;
  };
  // The waits test first and pause after a failed test, the last one included. A start makes one
  // test up front and then up to 60 more with 500 ms after each, hence 61 tests and 60 pauses. A
  // restart pauses 800 ms first and then runs the same kind of loop, so an answer to the fifth
  // test costs 800 and four times 500.
  const Case cases[] = {
      {"already running", Command::kStart, 1, "already running", 1, {}, 0},
      // The first test is the "already running" one; the service wait follows.
      {"service brings it up", Command::kStart, 4, "daemon is back", 4, {500, 500}, 0},
      {"service never does", Command::kStart, INT_MAX, std::unexpected(service_failed), 61,
       pauses({}, 60, 500), 0},
      {"restart answers at once", Command::kRestart, 1, "daemon restarted", 1, {800}, 1},
      {"restart answers late", Command::kRestart, 5, "daemon restarted", 5, pauses({800}, 4, 500),
       1},
      {"restart never answers", Command::kRestart, INT_MAX, std::unexpected(restart_failed), 60,
       pauses({800}, 60, 500), 1},
  };
  for (const auto& c : cases) {
    Log log;
    log.ping_up_from = c.up_from;
    const auto control = scripted(log, home, plist);
    const auto result =
        run(c.command == Command::kStart ? start_daemon(control) : restart_daemon(control));
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(log.pings, c.pings) << c.name;
    EXPECT_EQ(log.pauses, c.pauses) << c.name;
    EXPECT_EQ(log.restart_requests, c.restart_requests) << c.name;
    EXPECT_EQ(log.cli_lookups, 0) << c.name;  // nothing is started by the panel
  }
}

// --- Starting the command-line tool for real, with the fake tool script. ---

bool socket_accepts(const std::string& path) {
  // Close-on-exec keeps this descriptor out of a tool process started later.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zeroed and one byte is held back, so the path stays terminated whatever its
  // length.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A refused or missing socket is a plain false here; this ping never reports a PingFailure.
asio::awaitable<std::expected<bool, PingFailure>> counted_ping(int* count, std::string path) {
  ++*count;
  co_return socket_accepts(path);
}

// Real timers, the asked-for pause divided by `scale`.
asio::awaitable<void> scaled_pause(std::vector<long>* log, int scale, std::chrono::milliseconds d) {
  // The pause is logged as it was asked for, before scaling, so tests compare the real figures:
  // with scale 10 a 50 ms pause is logged as 50 and lasts 5 ms.
  log->push_back(static_cast<long>(d.count()));
  asio::steady_timer timer(co_await asio::this_coro::executor, d / scale);
  co_await timer.async_wait(asio::use_awaitable);
}

class StartDaemonTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(home_); }

  void TearDown() override {
    // End the fake daemon this test started, by its pid; the background
    // reaper then collects it.
    const auto record = testing::read_file(record_);
    // Without a record no fake tool got far enough to need ending, as in the test of a tool that
    // cannot be started.
    if (!record) return;
    const pid_t pid = nlohmann::json::parse(*record)["pid"].get<pid_t>();
    ::kill(pid, SIGKILL);
    // A killed process keeps a state as a zombie until it is reaped, so waiting for no state at
    // all, for up to 300 times 10 ms, also checks the reaper. The message reads *state only on
    // failure, when it holds a value.
    std::optional<char> state = testing::process_state(pid);
    for (int i = 0; i < 300 && state; ++i) {
      std::this_thread::sleep_for(10ms);
      state = testing::process_state(pid);
    }
    EXPECT_FALSE(state.has_value()) << "the daemon lingers in state " << *state;
  }

  DaemonControl control() {
    DaemonControl c;
    c.home = [this]() -> std::expected<std::string, std::string> { return home_; };
    c.ping = [this](std::string path) { return counted_ping(&pings_, std::move(path)); };
    c.pause = [this](std::chrono::milliseconds d) { return scaled_pause(&pauses_, scale_, d); };
    c.request_restart = [](std::string) -> asio::awaitable<void> { co_return; };
    c.plist_path = dir_ / "no-service.plist";
    c.locate_cli = [] { return std::string(PELTO_SOURCE_DIR "/tests/os/fake_pelto.py"); };
    return c;
  }

  // Members are initialised in this order: the paths need dir_, and the environment variables need
  // the paths.
  TempDir dir_;
  std::string home_ = dir_ / "home";
  std::string record_ = dir_ / "record.json";
  int pings_ = 0;
  std::vector<long> pauses_;
  int scale_ = 10;
  ScopedEnv pelto_home_{"PELTO_HOME", home_};
  ScopedEnv record_env_{"FAKE_PELTO_RECORD", record_};
  ScopedEnv lifetime_{"FAKE_PELTO_LIFETIME", "10"};
};

TEST_F(StartDaemonTest, StartsTheToolDetachedAndWaitsForItsSocket) {
  ScopedEnv delay("FAKE_PELTO_DELAY", "0.2");
  // The start wait asks for 100 pauses of 50 ms; halved, each lasts 25 ms.
  scale_ = 2;  // a start wait of 2.5 s: room for a slow interpreter start
  EXPECT_EQ(run(start_daemon(control())), "daemon started");

  const auto record = testing::read_file(record_);
  ASSERT_TRUE(record.has_value());
  const auto started = nlohmann::json::parse(*record);
  EXPECT_EQ(started["argv"], nlohmann::json::array({"daemon"}));
  EXPECT_EQ(started["streams"], nlohmann::json::array({"/dev/null", "/dev/null", "/dev/null"}));
  // A session of its own keeps the daemon apart from the session of the panel that started it.
  EXPECT_EQ(started["sid"], started["pid"]);  // leads a session of its own
  EXPECT_NE(started["sid"].get<pid_t>(), ::getsid(0));
  EXPECT_EQ(started["pelto_home"], home_);
  // At least the up-front test and one more are needed, since the socket cannot answer before the
  // tool runs; 101 is the limit when the wait is used up.
  EXPECT_GT(pings_, 1);
  EXPECT_LE(pings_, 101);

  // Now it is up: a second start changes nothing.
  pings_ = 0;
  EXPECT_EQ(run(start_daemon(control())), "already running");
  EXPECT_EQ(pings_, 1);
}

TEST_F(StartDaemonTest, GivesUpAfterTheStartWait) {
  ScopedEnv delay("FAKE_PELTO_DELAY", "-1");  // never listens
  EXPECT_EQ(run(start_daemon(control())),
            std::unexpected(std::string("daemon did not start in time")));
  EXPECT_EQ(pings_, 101);  // one "already running" test, then the start wait's 100
  EXPECT_EQ(pauses_, pauses({}, 100, 50));
  // The wait has taken only about half a second, so the tool may still be starting. TearDown needs
  // the pid from this record to end it.
  EXPECT_TRUE(testing::wait_for_file(record_, 5s).has_value());
}

// Found nowhere, the tool is named with every place it was looked for, in
// place of the system's bare "No such file or directory (os error 2)".
TEST_F(StartDaemonTest, ReportsAToolThatCannotBeStarted) {
  TempDir empty_path;
  ScopedEnv path("PATH", empty_path.path());
  // Moves the home lookup into the test's folder, where no `.pelto/bin` exists.
  ScopedEnv home("HOME", dir_ / "user");
  auto c = control();
  c.locate_cli = [] { return find_cli_among({}); };  // the bare name, looked up on PATH
  // The message names the folder of the running executable, which here is the test program.
  const std::string here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(
      run(start_daemon(c)),
      std::unexpected("spawning daemon: the program `pelto` was not found beside the panel (" +
                      here + "), in /usr/local/bin, /opt/homebrew/bin, " + (dir_ / "user") +
                      "/.pelto/bin, or on PATH"));
  // A failed launch returns at once: only the up-front liveness test was made and no wait
  // followed.
  EXPECT_EQ(pings_, 1);

  // Found but not runnable: the system's text, as before.
  const std::string not_runnable = dir_ / "pelto";
  testing::write_file(not_runnable, "not a program");
  c.locate_cli = [not_runnable] { return not_runnable; };
  EXPECT_EQ(run(start_daemon(c)),
            std::unexpected(std::string("spawning daemon: Permission denied (os error 13)")));
}

}  // namespace
}  // namespace pelto::os
