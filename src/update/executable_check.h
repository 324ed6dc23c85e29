// What a new executable must be before it replaces the running one: a program
// this machine can start, so that the relaunch after the install does.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace pelto::update {

// Checks the file open at `fd` (read with pread; its offset is left alone):
// a non-empty ELF executable for this machine, whose program headers and
// loadable segments all lie inside the file, with at least one segment to
// load. A program loader (interpreter) it names must be a file here that can
// be run. A position-independent file must name one, or it is a shared
// library. `name` is how the errors name the file.
std::expected<void, std::string> check_executable(std::string_view name, int fd);

}  // namespace pelto::update
