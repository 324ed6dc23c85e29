#include "os/spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "os/texts.h"

extern char** environ;

namespace pelto::os {
namespace {

// Closes the descriptors it holds when it goes out of scope.
struct FdSet {
  std::array<int, 6> fds{-1, -1, -1, -1, -1, -1};
  ~FdSet() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  int take(std::size_t i) {
    const int fd = fds[i];
    fds[i] = -1;
    return fd;
  }
};

// Owns one piece of posix_spawn state (file actions or attributes): set up
// by `Init` on construction, released by `Destroy` when it goes out of scope.
template <class State, auto Init, auto Destroy>
class SpawnState {
 public:
  SpawnState() { ok_ = Init(&state_) == 0; }
  ~SpawnState() {
    if (ok_) Destroy(&state_);
  }
  SpawnState(const SpawnState&) = delete;
  SpawnState& operator=(const SpawnState&) = delete;
  bool ok() const { return ok_; }
  State* get() { return &state_; }

 private:
  State state_{};
  bool ok_ = false;
};

using FileActions = SpawnState<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                               ::posix_spawn_file_actions_destroy>;
using Attributes = SpawnState<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// Connects child descriptor `target` as `mode` asks. For a pipe, the child's
// end goes to pipe_fds[child_slot] and the parent's to pipe_fds[parent_slot].
int connect_stream(FileActions& actions, int target, Stdio mode, FdSet& fds, std::size_t slot) {
  switch (mode) {
    case Stdio::kInherit:
      return 0;
    case Stdio::kNull:
      return ::posix_spawn_file_actions_addopen(actions.get(), target, "/dev/null",
                                                target == 0 ? O_RDONLY : O_WRONLY, 0);
    case Stdio::kPipe: {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
      const bool child_reads = target == 0;
      fds.fds[slot] = child_reads ? ends[0] : ends[1];      // child's end
      fds.fds[slot + 1] = child_reads ? ends[1] : ends[0];  // parent's end
      return ::posix_spawn_file_actions_adddup2(actions.get(), fds.fds[slot], target);
    }
  }
  return EINVAL;
}

}  // namespace

std::string os_error_text(int code) {
  char buffer[256];
  const char* text = ::strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::string spawn_error_text(const SpawnError& error) {
  return error.nul_byte ? std::string(texts::kNulByte) : os_error_text(error.code);
}

std::expected<SpawnedProcess, SpawnError> spawn_process(const SpawnRequest& request) {
  const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (has_nul(request.program)) return std::unexpected(SpawnError{EINVAL, true});
  for (const auto& arg : request.args)
    if (has_nul(arg)) return std::unexpected(SpawnError{EINVAL, true});

  FileActions actions;
  Attributes attributes;
  if (!actions.ok() || !attributes.ok()) return std::unexpected(SpawnError{ENOMEM});

  FdSet fds;  // slots: 0/1 stdin child/parent, 2/3 stdout, 4/5 stderr
  const Stdio modes[3] = {request.stdin_mode, request.stdout_mode, request.stderr_mode};
  for (int target = 0; target < 3; ++target) {
    const int rc =
        connect_stream(actions, target, modes[target], fds, static_cast<std::size_t>(target) * 2);
    if (rc != 0) return std::unexpected(SpawnError{rc});
  }
  // Nothing but the three standard streams reaches the child.
  if (const int rc = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3); rc != 0)
    return std::unexpected(SpawnError{rc});

  short flags = 0;
  if (request.new_session) flags |= POSIX_SPAWN_SETSID;
  if (request.new_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    ::posix_spawnattr_setpgroup(attributes.get(), 0);
  }
  if (const int rc = ::posix_spawnattr_setflags(attributes.get(), flags); rc != 0)
    return std::unexpected(SpawnError{rc});

  std::vector<char*> argv;
  argv.reserve(request.args.size() + 2);
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, request.program.c_str(), actions.get(), attributes.get(),
                                argv.data(), environ);
  if (rc != 0) return std::unexpected(SpawnError{rc});

  SpawnedProcess process;
  process.pid = pid;
  if (request.stdin_mode == Stdio::kPipe) process.stdin_fd = fds.take(1);
  if (request.stdout_mode == Stdio::kPipe) process.stdout_fd = fds.take(3);
  if (request.stderr_mode == Stdio::kPipe) process.stderr_fd = fds.take(5);
  return process;  // the child's ends close with `fds`
}

void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the child is collected when this process ends.
  }
}

}  // namespace pelto::os
