#include "os/lifecycle.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>

#include "os/spawn.h"
#include "os/texts.h"

// g++ 12 at -O2 wrongly reports asio's coroutine frame allocator as a
// mismatched new/delete pair (its operator delete takes a size).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace pelto::os {

std::string daemon_socket_path(std::string_view home) {
  std::string path(home);
  if (!path.empty() && !path.ends_with('/')) path.push_back('/');
  path.append("run/peltod.sock");
  return path;
}

asio::awaitable<bool> wait_for_daemon(DaemonControl control, std::string home, WaitLoop loop) {
  if (loop.pause_before.count() > 0) co_await control.pause(loop.pause_before);
  for (int test = 0; test < loop.tests; ++test) {
    if ((co_await control.ping(daemon_socket_path(home))).value_or(false)) co_return true;
    co_await control.pause(loop.pause_after_failure);
  }
  co_return false;
}

asio::awaitable<std::expected<bool, std::string>> daemon_running(DaemonControl control) {
  const auto home = control.home();
  if (!home) co_return false;
  auto live = co_await control.ping(daemon_socket_path(*home));
  if (live) co_return *live;
  if (live.error().foreign_peer) co_return false;
  co_return std::unexpected(std::move(live.error().text));
}

namespace {

// The starts of this process: at most one is under way, and those asked for
// meanwhile wait for its outcome. Plain counters rather than a shared object,
// so that joining a start allocates nothing.
struct Starts {
  std::mutex mutex;
  bool under_way = false;
  std::uint64_t begun = 0;              // starts begun so far
  std::uint64_t ended = 0;              // starts ended so far
  std::optional<LifecycleResult> last;  // the outcome of the last start ended
};
Starts g_starts;

// Ends the start under way on every path, also when its task is dropped
// before it has an outcome: the waiting starts are told, and the next start
// begins afresh.
class StartGuard {
 public:
  StartGuard() = default;
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  ~StartGuard() {
    if (!finished_) finish(std::unexpected(std::string(texts::kStartInterrupted)));
  }
  void finish(const LifecycleResult& outcome) {
    std::lock_guard lock(g_starts.mutex);
    g_starts.last = outcome;
    g_starts.ended = g_starts.begun;
    g_starts.under_way = false;
    finished_ = true;
  }

 private:
  bool finished_ = false;
};

// The outcome of the start numbered `start`, once it has ended.
std::optional<LifecycleResult> outcome_of(std::uint64_t start) {
  std::lock_guard lock(g_starts.mutex);
  if (g_starts.ended < start) return std::nullopt;
  return g_starts.last;
}

asio::awaitable<LifecycleResult> start_alone(DaemonControl control) {
  const auto home = control.home();
  if (!home) co_return std::unexpected(home.error());
  const auto live = co_await control.ping(daemon_socket_path(*home));
  // Not ours, or not known to be down: nothing to start.
  if (!live) co_return std::unexpected(live.error().text);
  if (*live) co_return std::string(texts::kAlreadyRunning);

  if (service_installed(*home, control.plist_path)) {
    // The service starts the daemon; only watch the socket.
    if (co_await wait_for_daemon(control, *home, kServiceWait))
      co_return std::string(texts::kDaemonIsBack);
    co_return std::unexpected(std::string(texts::kServiceWaitFailed));
  }

  SpawnRequest request;
  request.program = control.locate_cli();
  request.args = {"daemon"};
  request.stdin_mode = request.stdout_mode = request.stderr_mode = Stdio::kNull;
  request.new_session = true;  // the daemon outlives this process
  const auto spawned = spawn_process(request);
  if (!spawned) {
    const bool nowhere =
        request.program == kCliName && !spawned.error().nul_byte && spawned.error().code == ENOENT;
    co_return std::unexpected(
        std::string(texts::kSpawningDaemonPrefix) +
        (nowhere ? control.cli_not_found() : spawn_error_text(spawned.error())));
  }
  reap_in_background(spawned->pid);

  if (co_await wait_for_daemon(control, *home, kStartWait))
    co_return std::string(texts::kDaemonStarted);
  co_return std::unexpected(std::string(texts::kStartWaitFailed));
}

}  // namespace

asio::awaitable<LifecycleResult> start_daemon(DaemonControl control) {
  std::uint64_t start = 0;
  bool under_way = false;
  {
    std::lock_guard lock(g_starts.mutex);
    under_way = g_starts.under_way;
    if (!under_way) {
      g_starts.under_way = true;
      ++g_starts.begun;
    }
    start = g_starts.begun;
  }
  if (under_way) {
    for (;;) {
      if (auto outcome = outcome_of(start)) co_return std::move(*outcome);
      co_await control.pause(kJoinPause);
    }
  }
  StartGuard guard;
  auto outcome = co_await start_alone(control);
  guard.finish(outcome);
  co_return outcome;
}

asio::awaitable<LifecycleResult> restart_daemon(DaemonControl control) {
  const auto home = control.home();
  if (!home) co_return std::unexpected(home.error());
  co_await control.request_restart(daemon_socket_path(*home));
  if (co_await wait_for_daemon(control, *home, kRestartWait))
    co_return std::string(texts::kDaemonRestarted);
  co_return std::unexpected(std::string(texts::kRestartWaitFailed));
}

}  // namespace pelto::os

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
