/*
 * Runs the commands that don't go through the forwarding rows. The three lifecycle commands each
 * build a fresh os::DaemonControl, whose callbacks reach the daemon through the ipc client, and
 * hand it to the os functions. PhpList and SiteActivity move their work to the blocking pool and
 * await it, while the openers answer directly. Every body turns its result into an Outcome: JSON
 * text on success, the plain error text otherwise.
 */
#include "commands/local_commands.h"

#include <utility>

#include "commands/context.h"
#include "ipc/client.h"
#include "ipc/home.h"
#include "ipc/page_form.h"
#include "ipc/request.h"
#include "os/git_activity.h"
#include "os/lifecycle.h"
#include "os/opener.h"
#include "os/php_list.h"
#include "runtime/runtime.h"

namespace pelto::commands {

namespace {

// A successful text has to be encoded, since Outcome carries JSON when ok; the error goes out as
// it is.
Outcome text_outcome(const std::expected<std::string, std::string>& result) {
  if (!result) return Outcome{false, result.error()};
  return Outcome{true, ipc::page_json(*result)};
}

// The lifecycle's view of the daemon: the client's own operations, and the
// runtime's timers for its pauses.
os::DaemonControl daemon_control() {
  os::DaemonControl control;
  control.home = []() -> std::expected<std::string, std::string> {
    auto home = ipc::pelto_home();
    if (!home) return std::unexpected(std::move(home.error()));
    return home->string();
  };
  control.ping =
      [](std::string socket_path) -> asio::awaitable<std::expected<bool, os::PingFailure>> {
    // daemon_liveness takes the path by reference, so it is kept as a local of this coroutine
    // until the await ends.
    const std::filesystem::path path(std::move(socket_path));
    auto live = co_await ipc::daemon_liveness(path);
    // Three results stay apart: true for a live daemon, false when nothing listens, and a failure
    // that also tells whether the peer was a foreign one.
    if (!live) {
      co_return std::unexpected(
          os::PingFailure{live.error().to_string(), live.error().is_foreign_peer()});
    }
    co_return *live;
  };
  control.request_restart = [](std::string socket_path) -> asio::awaitable<void> {
    // Path and request are named locals because ipc_request holds references to both while it
    // waits. Its result is dropped, so a failed request is not reported through this callback.
    const std::filesystem::path path(std::move(socket_path));
    const ipc::Request request(ipc::cmd::RestartDaemon{});
    (void)co_await ipc::ipc_request(path, request);
  };
  control.pause = [](std::chrono::milliseconds duration) { return runtime::sleep_for(duration); };
  return control;
}

}  // namespace

asio::awaitable<Outcome> DaemonRunning::run(Context&) {
  os::DaemonControl control = daemon_control();
  const auto running = co_await os::daemon_running(std::move(control));
  if (!running) co_return Outcome{false, running.error()};
  // `running` tests whether the check itself worked; `*running` is the answer. A stopped daemon is
  // therefore the successful result false, not an error.
  co_return Outcome{true, *running ? "true" : "false"};
}

asio::awaitable<Outcome> StartDaemon::run(Context&) {
  os::DaemonControl control = daemon_control();
  auto result = co_await os::start_daemon(std::move(control));
  co_return text_outcome(result);
}

asio::awaitable<Outcome> RestartDaemon::run(Context&) {
  os::DaemonControl control = daemon_control();
  auto result = co_await os::restart_daemon(std::move(control));
  co_return text_outcome(result);
}

asio::awaitable<Outcome> PhpList::run(Context& ctx) {
  auto home = ipc::pelto_home();
  if (!home) co_return Outcome{false, std::move(home.error())};
  // Named, not a temporary of the co_await expression: g++ 12 would destroy
  // such a temporary twice.
  auto job = [home = home->string()] { return os::php_list(home); };
  auto rows = co_await ctx.runtime().run_blocking(std::move(job));
  if (!rows) co_return Outcome{false, std::move(rows.error())};
  // The text goes out without page_json, unlike text_outcome, so os::php_list has to deliver
  // finished JSON.
  co_return Outcome{true, std::move(*rows)};
}

asio::awaitable<Outcome> SiteActivity::run(Context& ctx, std::vector<std::string> paths) {
  // The job owns the paths, as it runs on another thread, and the scan doesn't hold up the thread
  // that runs this coroutine.
  auto job = [paths = std::move(paths)] { return os::site_activity_job(paths); };
  auto activity = co_await ctx.runtime().run_blocking(std::move(job));
  if (!activity) co_return Outcome{false, std::move(activity.error())};
  co_return Outcome{true, os::site_activity_json(*activity)};
}

namespace {

// Opening yields no value, so success is answered with JSON null.
Outcome opened(const std::expected<void, std::string>& result) {
  if (!result) return Outcome{false, result.error()};
  return Outcome{true, "null"};
}

}  // namespace

Outcome OpenUrl::run(Context&, std::string url) {
  return opened(os::open_url(url));
}

Outcome OpenPath::run(Context&, std::string path) {
  return opened(os::open_path(path));
}

}  // namespace pelto::commands
