#pragma once

// Running a program to completion and collecting what it prints.

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <vector>

#include "os/spawn.h"

namespace pelto::os {

// How long a captured program may run before it is killed.
inline constexpr std::chrono::milliseconds kCaptureTimeout{10'000};

// The most a captured program may print, both streams together, before it is
// killed.
inline constexpr std::size_t kCaptureOutputLimit = std::size_t{16} << 20;

struct CapturedOutput {
  int wait_status = 0;  // as waitpid reports it
  std::string out;      // everything written to standard output
  std::string err;      // everything written to standard error
};

struct CaptureError {
  SpawnError spawn;              // why it could not be started
  bool timed_out = false;        // started, but killed at the time-out
  bool too_much_output = false;  // started, but killed when it printed too much
};

// Runs `program` with `args` in a process group of its own: standard input the
// null device, standard output and error captured (both read together, so a
// child may write up to `max_output` bytes to either), this process's
// environment and working directory. Once the child has exited, what its
// streams hold is read and everything else left in its process group is
// killed, so a helper that keeps the streams open neither holds the call nor
// outlives it. A child still running after `timeout` fails the call with
// timed_out, one that prints more than `max_output` with too_much_output; its
// whole process group is killed at once.
std::expected<CapturedOutput, CaptureError> capture_output(
    const std::string& program, const std::vector<std::string>& args,
    std::chrono::milliseconds timeout = kCaptureTimeout,
    std::size_t max_output = kCaptureOutputLimit);

}  // namespace pelto::os
