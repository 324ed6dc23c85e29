#include "os/capture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace pelto::os {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How the watch over a child ended.
enum class Ending { kExited, kTimedOut, kTooMuchOutput };

// One captured stream: the parent's end of its pipe (-1 once closed) and where
// its bytes go.
struct Stream {
  int fd;
  std::string* sink;
};

enum class Drained { kMayHaveMore, kClosed, kTooMuch };

// Reads what `stream` holds now, without waiting; `total` counts the bytes of
// both streams. Closes the stream at its end or on an error.
Drained drain(Stream& stream, std::size_t& total, std::size_t max_output) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(stream.fd, buffer, sizeof buffer);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      if (total > max_output) return Drained::kTooMuch;
      stream.sink->append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return Drained::kMayHaveMore;
    ::close(stream.fd);
    stream.fd = -1;
    return Drained::kClosed;
  }
}

// True once `pid` has exited; it stays unreaped, so its process group id
// cannot be taken by another process yet.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
      return info.si_pid != 0;
    if (errno != EINTR) return true;  // not our child any more: nothing to wait for
  }
}

int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

std::expected<CapturedOutput, CaptureError> capture_output(const std::string& program,
                                                           const std::vector<std::string>& args,
                                                           milliseconds timeout,
                                                           std::size_t max_output) {
  SpawnRequest request;
  request.program = program;
  request.args = args;
  request.stdin_mode = Stdio::kNull;
  request.stdout_mode = Stdio::kPipe;
  request.stderr_mode = Stdio::kPipe;
  request.new_process_group = true;  // so that its helpers end with it
  auto spawned = spawn_process(request);
  if (!spawned) return std::unexpected(CaptureError{spawned.error(), false, false});
  const SpawnedProcess child = *spawned;

  CapturedOutput output;
  Stream streams[2] = {{child.stdout_fd, &output.out}, {child.stderr_fd, &output.err}};
  for (const auto& stream : streams)
    ::fcntl(stream.fd, F_SETFL, ::fcntl(stream.fd, F_GETFL) | O_NONBLOCK);

  const auto deadline = steady_clock::now() + timeout;
  std::size_t total = 0;
  // Drains both streams; false when the child printed too much.
  const auto read_streams = [&] {
    for (auto& stream : streams) {
      if (stream.fd >= 0 && drain(stream, total, max_output) == Drained::kTooMuch) return false;
    }
    return true;
  };
  // The child's exit is looked at between reads, at most `pause` apart.
  milliseconds pause{1};
  Ending ending = Ending::kTimedOut;
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
    pollfd fds[2] = {{streams[0].fd, POLLIN, 0}, {streams[1].fd, POLLIN, 0}};
    const int ready =
        ::poll(fds, 2, static_cast<int>(std::clamp(left, milliseconds{0}, pause).count()));
    if (ready < 0 && errno != EINTR) break;  // cannot watch the child any longer
    if (!read_streams()) {
      ending = Ending::kTooMuchOutput;
      break;
    }
    if (has_exited(child.pid)) {
      // What it wrote before it ended is in the pipes now.
      ending = read_streams() ? Ending::kExited : Ending::kTooMuchOutput;
      break;
    }
    if (steady_clock::now() >= deadline) break;
    pause = ready > 0 ? milliseconds{1} : std::min(pause * 2, milliseconds{50});
  }

  // The child is not reaped yet, so the group still carries its id.
  ::kill(-child.pid, SIGKILL);
  if (ending != Ending::kExited) ::kill(child.pid, SIGKILL);
  for (const auto& stream : streams)
    if (stream.fd >= 0) ::close(stream.fd);
  const int status = reap(child.pid);
  if (ending == Ending::kExited) {
    output.wait_status = status;
    return output;
  }
  return std::unexpected(
      CaptureError{SpawnError{}, ending == Ending::kTimedOut, ending == Ending::kTooMuchOutput});
}

}  // namespace pelto::os
