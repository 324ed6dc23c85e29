#pragma once

// Reading small local files whole.

#include <optional>
#include <string>

namespace pelto::os {

// The bytes of the regular file at `path` (symbolic links followed), or none
// when it is missing, unreadable or not a regular file. A FIFO, a device or a
// directory is never read from, so the call cannot hang on one.
std::optional<std::string> read_regular_file(const std::string& path);

}  // namespace pelto::os
