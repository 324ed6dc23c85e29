// What a new executable must be before it replaces the running one: a
// non-empty ELF executable for the machine this program runs on, so that the
// relaunch after the install can start it.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pelto::update {

// The ELF header's length: the most of a file's first bytes the check reads.
inline constexpr std::size_t kExecutableHeadBytes = 64;

// `head` is the file's first bytes (up to kExecutableHeadBytes), `size` its
// whole length; `name` is how the error names it.
std::expected<void, std::string> check_executable(std::string_view name, std::string_view head,
                                                  std::uint64_t size);

}  // namespace pelto::update
