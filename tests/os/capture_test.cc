/*
 * Runs real shell scripts through capture_output and spawn_process and checks what comes back and
 * what is left running. A run ends either with both streams and the wait status, or with an error
 * that tells a time-out, too much output and a failed start apart. Several tests leave a helper
 * process behind and follow it through its state in /proc, so they depend on Linux. Polling loops
 * with a fixed number of rounds stand in for events the tests cannot wait on directly.
 */
#include "os/capture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "os/fixtures.h"
#include "os/spawn.h"

namespace pelto::os {
namespace {

using namespace std::chrono_literals;
using testing::process_state;
using testing::TempDir;

// The time-out of ten seconds is a backstop for scripts that should end by themselves; tests of
// the time-out pass a shorter one.
std::expected<CapturedOutput, CaptureError> shell(const std::string& script,
                                                  std::chrono::milliseconds timeout = 10s) {
  return capture_output("/bin/sh", {"-c", script}, timeout);
}

TEST(CaptureOutputTest, CollectsBothStreamsAndTheExitStatus) {
  struct Case {
    const char* script;
    std::string out;
    std::string err;
    int exit_code;
  };
  const Case cases[] = {
      {"printf out; printf err >&2; exit 3", "out", "err", 3},
      {"printf 'a\\nb\\n'", "a\nb\n", "", 0},
      {"cat; echo after", "after\n", "", 0},  // standard input is empty
      {"readlink /proc/self/fd/0", "/dev/null\n", "", 0},
      {"echo only-err >&2; exit 1", "", "only-err\n", 1},
  };
  for (const auto& c : cases) {
    const auto result = shell(c.script);
    ASSERT_TRUE(result.has_value()) << c.script;
    EXPECT_EQ(result->out, c.out) << c.script;
    EXPECT_EQ(result->err, c.err) << c.script;
    // The wait status is the raw value from the system, so WIFEXITED must hold before the exit
    // code can be taken from it.
    ASSERT_TRUE(WIFEXITED(result->wait_status)) << c.script;
    EXPECT_EQ(WEXITSTATUS(result->wait_status), c.exit_code) << c.script;
  }
}

// A child blocks once a pipe is full, so reading one stream to its end before the other would
// leave both sides waiting.
TEST(CaptureOutputTest, ReadsFloodsOnBothStreamsWithoutDeadlock) {
  // Far more than a pipe holds, on the stream read second first.
  const auto result = shell(
      "head -c 6000000 /dev/zero >&2; head -c 3000000 /dev/zero; echo done; "
      "head -c 1000000 /dev/zero >&2");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->err.size(), 7'000'000u);
  // 3,000,000 zero bytes and the five of the line done.
  EXPECT_EQ(result->out.size(), 3'000'005u);
  EXPECT_TRUE(result->out.ends_with("done\n"));
}

TEST(CaptureOutputTest, KillsAChildThatOutlivesTheTimeOut) {
  TempDir dir;
  const std::string helper_pid_file = dir / "helper.pid";
  // The second script closes its streams at once, so end of file on both must not be taken for the
  // end of the child: the time limit still has to apply.
  const char* scripts[] = {
      "sleep 30",
      "exec >&- 2>&-; sleep 30",  // closes its streams, then lingers
      "echo partial; sleep 30",
  };
  for (const char* script : scripts) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = shell(script, 200ms);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result.has_value()) << script;
    EXPECT_TRUE(result.error().timed_out) << script;
    // Well below the 30 seconds of the sleep, so passing shows that the child was killed and not
    // waited for.
    EXPECT_LT(took, 5s) << script;
  }

  // A helper the child started, holding the pipes open, is ended with it.
  const auto result = shell("sleep 30 & echo $! > " + helper_pid_file + "; wait", 300ms);
  ASSERT_FALSE(result.has_value());
  const auto pid_text = testing::read_file(helper_pid_file);
  ASSERT_TRUE(pid_text.has_value());
  const pid_t helper = static_cast<pid_t>(std::stol(*pid_text));
  std::optional<char> state = process_state(helper);
  // Allows up to 200 * 10 ms = 2 s, as the helper may take a moment to die. A zombie counts as
  // ended, because it has stopped running and just waits to be reaped.
  for (int i = 0; i < 200 && state && *state != 'Z'; ++i) {
    std::this_thread::sleep_for(10ms);
    state = process_state(helper);
  }
  EXPECT_TRUE(!state || *state == 'Z') << "helper still running in state " << *state;
}

// Waits a little for `pid` to be gone (or a zombie nobody has reaped yet).
bool ends_soon(pid_t pid) {
  std::optional<char> state = process_state(pid);
  for (int i = 0; i < 200 && state && *state != 'Z'; ++i) {
    std::this_thread::sleep_for(10ms);
    state = process_state(pid);
  }
  return !state || *state == 'Z';
}

// The helper inherits the write ends of the pipes, so end of file would not come for 30 seconds.
// The call must therefore finish on the child's exit, yet still return what was printed before it.
TEST(CaptureOutputTest, AHelperHoldingTheStreamsNeitherHoldsTheCallNorOutlivesIt) {
  TempDir dir;
  const std::string helper_pid_file = dir / "helper.pid";
  // The child prints, leaves a helper with its streams open, and exits 0.
  const auto result =
      shell("echo Core; echo warn >&2; sleep 30 & echo $! > " + helper_pid_file, 3s);
  ASSERT_TRUE(result.has_value()) << "timed out: " << result.error().timed_out;
  EXPECT_EQ(result->out, "Core\n");
  EXPECT_EQ(result->err, "warn\n");
  ASSERT_TRUE(WIFEXITED(result->wait_status));
  EXPECT_EQ(WEXITSTATUS(result->wait_status), 0);
  const auto pid_text = testing::read_file(helper_pid_file);
  ASSERT_TRUE(pid_text.has_value());
  EXPECT_TRUE(ends_soon(static_cast<pid_t>(std::stol(*pid_text))));
}

TEST(CaptureOutputTest, AFloodIsStoppedAtTheLimit) {
  // The yes scripts never end by themselves, so stopping at the limit has to end them. The last
  // one finishes normally but must fail all the same.
  const char* floods[] = {
      "yes Core", "yes Core >&2", "yes Core & yes Core >&2; wait",
      "head -c 2000000 /dev/zero; exit 0",  // over the limit, then done
  };
  for (const char* script : floods) {
    const auto result = capture_output("/bin/sh", {"-c", script}, 10s, 1'000'000);
    ASSERT_FALSE(result.has_value()) << script;
    EXPECT_TRUE(result.error().too_much_output) << script;
    EXPECT_FALSE(result.error().timed_out) << script;
  }
  // 600,000 + 400,000 bytes reach the limit exactly and are accepted: it covers both streams
  // together, and an error needs at least one byte more.
  const auto at_limit = capture_output(
      "/bin/sh", {"-c", "head -c 600000 /dev/zero; head -c 400000 /dev/zero >&2"}, 10s, 1'000'000);
  ASSERT_TRUE(at_limit.has_value());
  EXPECT_EQ(at_limit->out.size() + at_limit->err.size(), 1'000'000u);
}

TEST(CaptureOutputTest, ReportsWhyAProgramCannotStart) {
  const auto missing = capture_output("/nonexistent/php", {"-m"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_FALSE(missing.error().timed_out);
  EXPECT_EQ(spawn_error_text(missing.error().spawn), "No such file or directory (os error 2)");

  // The explicit length keeps the NUL inside the argument. A program receives its arguments as
  // NUL-terminated strings, so this one could not be passed whole.
  const auto nul = capture_output("/bin/echo", {std::string("a\0b", 3)});
  ASSERT_FALSE(nul.has_value());
  EXPECT_EQ(spawn_error_text(nul.error().spawn), "nul byte found in provided data");

  TempDir dir;
  // write_file sets no execute permission, unlike write_script, and that is what makes the start
  // fail.
  testing::write_file(dir / "not-executable", "#!/bin/sh\n");
  const auto denied = capture_output(dir / "not-executable", {});
  ASSERT_FALSE(denied.has_value());
  EXPECT_EQ(spawn_error_text(denied.error().spawn), "Permission denied (os error 13)");
}

TEST(SpawnTest, ChildSeesOnlyItsStandardStreams) {
  // A descriptor this process holds open without close-on-exec.
  const int leaked = ::open("/dev/null", O_RDONLY);
  // With a standard stream closed, open would return its number, and the loop below would test
  // that stream instead.
  ASSERT_GE(leaked, 3);
  const auto result = shell("for fd in 0 1 2 " + std::to_string(leaked) +
                            "; do test -e /proc/self/fd/$fd && echo open || echo closed; done");
  ::close(leaked);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->out, "open\nopen\nopen\nclosed\n");
}

TEST(SpawnTest, BackgroundReapingLeavesNoZombie) {
  SpawnRequest request;
  request.program = "/bin/sh";
  request.args = {"-c", "exit 0"};
  const auto spawned = spawn_process(request);
  ASSERT_TRUE(spawned.has_value());
  reap_in_background(spawned->pid);
  std::optional<char> state = process_state(spawned->pid);
  // Here a zombie does not count as gone: the loop runs until the process has no entry at all, for
  // at most 3 s.
  for (int i = 0; i < 300 && state; ++i) {
    std::this_thread::sleep_for(10ms);
    state = process_state(spawned->pid);
  }
  EXPECT_FALSE(state.has_value()) << "child left in state " << *state;
  // This must come after the polling, since an earlier waitpid could reap the child itself and
  // hide that the background reaping had not.
  EXPECT_EQ(::waitpid(spawned->pid, nullptr, WNOHANG), -1);  // already reaped
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace pelto::os
