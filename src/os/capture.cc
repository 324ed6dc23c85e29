#include "os/capture.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace pelto::os {
namespace {

// Reads what is available on `fd` into `sink`; false at end of stream or on
// an error other than an interruption.
bool drain(int fd, std::string& sink) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      sink.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;
  }
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Waits for `pid` until `deadline`; false when it is still running then.
bool wait_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

std::expected<CapturedOutput, CaptureError> capture_output(const std::string& program,
                                                           const std::vector<std::string>& args,
                                                           std::chrono::milliseconds timeout) {
  SpawnRequest request;
  request.program = program;
  request.args = args;
  request.stdin_mode = Stdio::kNull;
  request.stdout_mode = Stdio::kPipe;
  request.stderr_mode = Stdio::kPipe;
  request.new_process_group = true;  // so that a time-out can end its helpers too
  auto spawned = spawn_process(request);
  if (!spawned) return std::unexpected(CaptureError{spawned.error(), false});
  const SpawnedProcess child = *spawned;

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  CapturedOutput output;
  pollfd fds[2] = {{child.stdout_fd, POLLIN, 0}, {child.stderr_fd, POLLIN, 0}};
  std::string* sinks[2] = {&output.out, &output.err};
  bool timed_out = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      timed_out = true;  // cannot watch the child any longer: treat as a time-out
      break;
    }
    for (std::size_t i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (!drain(fds[i].fd, *sinks[i])) {
        ::close(fds[i].fd);
        fds[i].fd = -1;  // poll skips negative descriptors
      }
    }
  }
  for (const auto& p : fds)
    if (p.fd >= 0) ::close(p.fd);

  // A child may close both streams and still run on: the deadline holds for
  // its exit too.
  if (!timed_out && wait_until(child.pid, deadline, output.wait_status)) return output;

  ::kill(-child.pid, SIGKILL);
  ::kill(child.pid, SIGKILL);
  wait_for(child.pid);
  return std::unexpected(CaptureError{SpawnError{}, true});
}

}  // namespace pelto::os
