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
// load, none holding more bytes in the file than in memory, and whose entry
// point lies in the file's bytes of an executable one. A position-independent
// file must name a program loader (interpreter) or be marked as a program, or
// it is a shared library. A program loader it names must be an absolute path
// to a file here that can be run and that is a program loader: an ELF shared
// object of the same kind, itself laid out as above, needing no loader of its
// own and not marked as a program. `name` is how the errors name the file.
std::expected<void, std::string> check_executable(std::string_view name, int fd);

}  // namespace pelto::update
