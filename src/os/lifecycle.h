#pragma once

// The daemon's lifecycle: is it running, start it (or wait for its system
// service to), restart it. The commands are coroutines; everything that talks
// to the daemon or waits is handed in through DaemonControl, so a pause is a
// timer of the caller's runtime and holds no thread.

#include <asio/awaitable.hpp>
#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "os/cli.h"
#include "os/service.h"

namespace pelto::os {

// One polling loop: an optional pause, then at most `tests` liveness tests,
// each failed one followed by `pause_after_failure`.
struct WaitLoop {
  std::chrono::milliseconds pause_before;
  int tests;
  std::chrono::milliseconds pause_after_failure;
};

inline constexpr WaitLoop kServiceWait{std::chrono::milliseconds(0), 60,
                                       std::chrono::milliseconds(500)};
inline constexpr WaitLoop kStartWait{std::chrono::milliseconds(0), 100,
                                     std::chrono::milliseconds(50)};
inline constexpr WaitLoop kRestartWait{std::chrono::milliseconds(800), 60,
                                       std::chrono::milliseconds(500)};

// A liveness test that could not say whether our daemon runs, and why.
struct PingFailure {
  std::string text;
  // A process of another user holds the socket: something listens there,
  // but it is not our daemon.
  bool foreign_peer = false;
};

// What the lifecycle needs from the rest of the program.
struct DaemonControl {
  // The product home directory, or the error text to fail with.
  std::function<std::expected<std::string, std::string>()> home;
  // Whether our daemon answers at the socket: true when a connection can be
  // opened to a peer of this user (or root), false only when the socket is
  // missing or refuses the connection; a failure when a process of another
  // user holds the socket or the connection could not be tried (too many
  // open files, permission, a path too long, ...).
  std::function<asio::awaitable<std::expected<bool, PingFailure>>(std::string socket_path)> ping;
  // Sends the request `restart_daemon` to the socket; the outcome is ignored.
  std::function<asio::awaitable<void>(std::string socket_path)> request_restart;
  // Suspends the caller for the duration.
  std::function<asio::awaitable<void>(std::chrono::milliseconds)> pause;
  // The service property list to read.
  std::string plist_path = std::string(kServicePlistPath);
  // Where to run the command-line tool from.
  std::function<std::string()> locate_cli = [] { return find_cli(); };
  // What to say when the bare name was run and is on no directory of PATH
  // either: the places looked at.
  std::function<std::string()> cli_not_found = [] { return cli_not_found_text(); };
};

// <home>/run/peltod.sock
std::string daemon_socket_path(std::string_view home);

using LifecycleResult = std::expected<std::string, std::string>;

// false when there is no home directory, else whether our daemon answers (a
// socket held by another user's process is not our daemon); the ping's text
// when it could not tell.
asio::awaitable<std::expected<bool, std::string>> daemon_running(DaemonControl control);

// "already running", "daemon is back" or "daemon started", or an error text;
// the ping's text, with nothing started, when it could not tell or another
// user's process holds the socket.
//
// At most one start runs at a time in this process: a start asked for while
// another is under way starts nothing, waits for that one (looking every
// kJoinPause) and answers with its outcome. Two presses of Start in a row
// would otherwise each find the socket silent while the first daemon is still
// coming up, and start a second daemon on the same socket.
asio::awaitable<LifecycleResult> start_daemon(DaemonControl control);

inline constexpr std::chrono::milliseconds kJoinPause{50};

// Asks the daemon to restart and waits for it: "daemon restarted", or an
// error text.
asio::awaitable<LifecycleResult> restart_daemon(DaemonControl control);

// The polling loop; true as soon as one liveness test succeeds.
asio::awaitable<bool> wait_for_daemon(DaemonControl control, std::string home, WaitLoop loop);

}  // namespace pelto::os
