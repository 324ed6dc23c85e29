#pragma once

// Running a program to completion and collecting what it prints.

#include <chrono>
#include <expected>
#include <string>
#include <vector>

#include "os/spawn.h"

namespace pelto::os {

// How long a captured program may run before it is killed.
inline constexpr std::chrono::milliseconds kCaptureTimeout{10'000};

struct CapturedOutput {
  int wait_status = 0;  // as waitpid reports it
  std::string out;      // everything written to standard output
  std::string err;      // everything written to standard error
};

struct CaptureError {
  SpawnError spawn;        // why it could not be started
  bool timed_out = false;  // started, but killed at the time-out
};

// Runs `program` with `args`: standard input the null device, standard output
// and error captured (both read together, so a child may write any amount to
// either), this process's environment and working directory. Waits for the
// child to close both streams and exit. A child (with everything it started in
// its process group) still running after `timeout` is killed and the call
// fails with timed_out.
std::expected<CapturedOutput, CaptureError> capture_output(
    const std::string& program, const std::vector<std::string>& args,
    std::chrono::milliseconds timeout = kCaptureTimeout);

}  // namespace pelto::os
