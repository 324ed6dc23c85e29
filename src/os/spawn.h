#pragma once

// Starting child processes with posix_spawn.
//
// Every child gets exactly the descriptors it is given (0, 1, 2); everything
// else the parent has open is closed in the child. A program name without a
// slash is looked up on PATH. A child that nobody waits for is handed to
// reap_in_background so that it never lingers as a zombie.

#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace pelto::os {

// What one standard stream of the child is connected to.
enum class Stdio {
  kInherit,  // the parent's own descriptor
  kNull,     // /dev/null
  kPipe,     // a new pipe; the parent's end is returned in SpawnedProcess
};

struct SpawnRequest {
  std::string program;            // path, or a bare name looked up on PATH
  std::vector<std::string> args;  // the arguments after the program name
  Stdio stdin_mode = Stdio::kNull;
  Stdio stdout_mode = Stdio::kNull;
  Stdio stderr_mode = Stdio::kNull;
  bool new_session = false;        // the child leads a new session (setsid)
  bool new_process_group = false;  // the child leads a new process group
};

// A started child. The pipe ends are close-on-exec and owned by the caller;
// -1 where no pipe was asked for.
struct SpawnedProcess {
  pid_t pid = -1;
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
};

// The failure to start a process: the errno value, or a NUL byte in the
// program name or an argument (nothing is started then).
struct SpawnError {
  int code = 0;
  bool nul_byte = false;
};

// "No such file or directory (os error 2)": the system's description of the
// error followed by its number.
std::string os_error_text(int code);

// os_error_text of the code, or "nul byte found in provided data".
std::string spawn_error_text(const SpawnError& error);

// Starts the process. Fails with the errno value when it cannot be started
// (program not found, not executable, out of resources).
std::expected<SpawnedProcess, SpawnError> spawn_process(const SpawnRequest& request);

// Waits for `pid` on a thread of its own, so that the process is reaped when it
// ends and nobody else has to look at it again.
void reap_in_background(pid_t pid);

}  // namespace pelto::os
