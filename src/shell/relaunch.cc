#include "shell/relaunch.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "shell/texts.h"

namespace pelto::shell {
namespace {

struct CommandLine {
  std::string executable;
  std::vector<std::string> args;
};

CommandLine& command_line() {
  static CommandLine line;
  return line;
}

// Children of this process that exist before it started any: the helpers of
// the image that relaunched into this one. Their sockets closed with the exec,
// so they end on their own; they are waited for so that none stays a zombie.
std::vector<pid_t> inherited_children() {
  std::vector<pid_t> out;
  const pid_t self = getpid();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self) {
      out.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  return out;
}

// Every descriptor beyond the standard three is closed by the exec, so the
// old image's helper processes see their connections end.
void close_on_exec_beyond_stdio() {
  std::vector<int> fds;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd > 2) fds.push_back(fd);
  }
  for (int fd : fds) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

}  // namespace

void prepare_relaunch(int argc, char** argv) {
  CommandLine& line = command_line();
  // Resolved now: after an update has renamed a new executable over this one,
  // the path names the new program while /proc/self/exe still names the old.
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  line.executable = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(argv[0]);
  line.args.assign(argv, argv + argc);

  for (pid_t child : inherited_children()) {
    std::thread([child] {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
}

const std::string& running_executable() {
  return command_line().executable;
}

std::string restart_application() {
  const CommandLine& line = command_line();
  if (access(line.executable.c_str(), X_OK) != 0) {
    return std::string(texts::kRestartFailed) + std::strerror(errno);
  }
  std::vector<char*> argv;
  for (const auto& a : line.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The running instance lets go of its bus name before the new one asks for it.
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  std::fflush(nullptr);
  close_on_exec_beyond_stdio();
  execv(line.executable.c_str(), argv.data());
  return std::string(texts::kRestartFailed) + std::strerror(errno);
}

}  // namespace pelto::shell
