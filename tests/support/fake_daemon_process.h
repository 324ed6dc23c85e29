#pragma once

// Runs build/fake-daemon as a child process for the length of a test.
//
//   FakeDaemonProcess daemon(R"({"commands":{"list_sites":{"reply":{"ok":true}}}})");
//   setenv("PELTO_HOME", daemon.home().c_str(), 1);
//   ... call the code under test ...
//   EXPECT_EQ(daemon.requests(), std::vector<std::string>{R"({"cmd":"list_sites"})"});
//
// Link with `DEPS fake_daemon_process` in pelto_test().

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::testing {

class FakeDaemonProcess {
 public:
  // Makes a fresh temporary home, writes the scenario into it, starts the
  // fake daemon on <home>/run/peltod.sock and waits until it is ready.
  // Throws std::runtime_error when it cannot be started.
  explicit FakeDaemonProcess(std::string_view scenario_json);
  // Stops the daemon (SIGTERM), waits for it and removes the home.
  ~FakeDaemonProcess();

  FakeDaemonProcess(const FakeDaemonProcess&) = delete;
  FakeDaemonProcess& operator=(const FakeDaemonProcess&) = delete;

  const std::filesystem::path& home() const { return home_; }
  std::filesystem::path socket_path() const { return home_ / "run" / "peltod.sock"; }

  // Replaces the scenario; the daemon uses it from its next request on.
  void set_scenario(std::string_view scenario_json);

  // The request lines received so far, in order.
  std::vector<std::string> requests() const;

  // Stops the daemon now; returns its exit status (0 after a clean stop).
  int stop();

  // Waits up to `timeout` for the daemon to end by itself; returns its exit
  // status, or -1 when it is still running.
  int wait(std::chrono::milliseconds timeout);

  // The path of the fake-daemon executable of this build.
  static std::filesystem::path executable();

 private:
  // waitpid with `options`: the exit status, or -1 while the daemon runs.
  int reap(int options);

  std::filesystem::path home_;
  pid_t pid_ = -1;
};

}  // namespace pelto::testing
