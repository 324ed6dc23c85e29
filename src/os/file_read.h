#pragma once

// Reading small local files whole: the one way the panel reads a file it
// does not own, such as a project folder's `.env` or `.git`.

#include <cstddef>
#include <optional>
#include <string>

namespace pelto::os {

// The most a file read whole may hold. `.env`, `.git` and the like are a few
// hundred bytes; anything near this is not one of them.
inline constexpr std::size_t kMaxFileReadBytes = std::size_t{4} << 20;

// The bytes of the regular file at `path` (symbolic links followed), or none
// when it is missing, unreadable, not a regular file or longer than
// `max_bytes`. A FIFO, a device or a directory is never read from, so the
// call cannot hang on one, and an oversized file is refused without reading
// it (a file that grows while it is read is refused at the limit).
std::optional<std::string> read_regular_file(const std::string& path,
                                             std::size_t max_bytes = kMaxFileReadBytes);

}  // namespace pelto::os
