#include "os/lifecycle.h"

#include <cerrno>
#include <memory>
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

// The one start under way in this process, shared with the starts that wait
// for it.
class StartUnderWay {
 public:
  std::optional<LifecycleResult> outcome() {
    std::lock_guard lock(mutex_);
    return outcome_;
  }
  void finish(LifecycleResult outcome) {
    std::lock_guard lock(mutex_);
    if (!outcome_) outcome_ = std::move(outcome);
  }

 private:
  std::mutex mutex_;
  std::optional<LifecycleResult> outcome_;
};

std::mutex g_start_mutex;
std::shared_ptr<StartUnderWay> g_start;  // guarded by g_start_mutex

// Ends the start under way on every path, also when its task is dropped
// before it has an outcome: the waiting starts are told, and the next start
// begins afresh.
class StartGuard {
 public:
  explicit StartGuard(std::shared_ptr<StartUnderWay> start) : start_(std::move(start)) {}
  StartGuard(const StartGuard&) = delete;
  StartGuard& operator=(const StartGuard&) = delete;
  ~StartGuard() {
    start_->finish(std::unexpected(std::string(texts::kStartInterrupted)));
    std::lock_guard lock(g_start_mutex);
    if (g_start == start_) g_start.reset();
  }
  void finish(const LifecycleResult& outcome) { start_->finish(outcome); }

 private:
  std::shared_ptr<StartUnderWay> start_;
};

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
  std::shared_ptr<StartUnderWay> start;
  bool under_way = false;
  {
    std::lock_guard lock(g_start_mutex);
    under_way = g_start != nullptr;
    if (!under_way) g_start = std::make_shared<StartUnderWay>();
    start = g_start;
  }
  if (under_way) {
    for (;;) {
      if (auto outcome = start->outcome()) co_return std::move(*outcome);
      co_await control.pause(kJoinPause);
    }
  }
  StartGuard guard(start);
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
