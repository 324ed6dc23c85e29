/*
 * Spawns the fake daemon with a fresh folder under /tmp, through which the two sides share the
 * scenario, the request log and the socket. The constructor writes the scenario first, then starts
 * the child and blocks until it reports ready on its standard output. stop() and wait() both
 * collect the child through reap(), which sets pid_ back to -1; from then on both return -1 at
 * once.
 */
#include "fake_daemon_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pelto::testing {
namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, std::string_view text) {
  // Write beside and rename, so that the daemon never reads half a file.
  const fs::path staging = path.string() + ".new";
  {
    // The inner block closes the stream, and so flushes it, before the rename gives the file its
    // final name.
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    out << text;
  }
  fs::rename(staging, path);
}

}  // namespace

fs::path FakeDaemonProcess::executable() {
  if (const char* path = std::getenv("PELTO_FAKE_DAEMON")) return path;
  return fs::path(PELTO_BINARY_DIR) / "fake-daemon";
}

FakeDaemonProcess::FakeDaemonProcess(std::string_view scenario_json) {
  char pattern[] = "/tmp/pelto-fd-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  write_file(home_ / "scenario.json", scenario_json);

  int ready_pipe[2];
  // Both ends close on exec; the copy made on standard output does not, so the child holds just
  // that write end.
  if (::pipe2(ready_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready_pipe[1], STDOUT_FILENO);

  const std::string program = executable().string();
  const std::string scenario = (home_ / "scenario.json").string();
  const std::string log = (home_ / "requests.log").string();
  const std::string socket = socket_path().string();
  std::vector<std::string> args = {program, "--scenario", scenario, "--log",
                                   log,     "--socket",   socket,   "--die-with-parent"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready_pipe[1]);
  // posix_spawn returns the error number itself, and pid_ has no defined value after a failure.
  if (rc != 0) {
    ::close(ready_pipe[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  std::string out;
  char c;
  // End of file comes if the child ends early, since the parent has closed its own write end;
  // otherwise the read would block for good.
  while (out.find('\n') == std::string::npos) {
    const ssize_t n = ::read(ready_pipe[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.push_back(c);
  }
  ::close(ready_pipe[0]);
  // No destructor runs when a constructor throws, so the child must be ended here.
  if (out != "ready\n") {
    stop();
    throw std::runtime_error("fake-daemon did not become ready");
  }
}

FakeDaemonProcess::~FakeDaemonProcess() {
  stop();
  std::error_code ec;
  fs::remove_all(home_, ec);
}

void FakeDaemonProcess::set_scenario(std::string_view scenario_json) {
  write_file(home_ / "scenario.json", scenario_json);
}

std::vector<std::string> FakeDaemonProcess::requests() const {
  std::vector<std::string> lines;
  std::ifstream in(home_ / "requests.log", std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int FakeDaemonProcess::stop() {
  // Without this guard, kill() on -1 would signal every process this user may signal.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  return reap(0);
}

int FakeDaemonProcess::wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const int status = reap(WNOHANG); status >= 0) return status;
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int FakeDaemonProcess::reap(int options) {
  int status = 0;
  pid_t ended;
  while ((ended = ::waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
  }
  if (ended == 0) return -1;  // still running
  pid_ = -1;
  // A death by signal is told as the shell does: SIGTERM, 15, gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace pelto::testing
