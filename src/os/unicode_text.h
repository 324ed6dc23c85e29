#pragma once

// Small helpers for UTF-8 text read from files and child processes.

#include <string>
#include <string_view>
#include <vector>

#include "json/utf8.h"

namespace pelto::os {

using json::is_valid_utf8;
using json::trim_whitespace;

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed subpart.
inline std::string utf8_lossy(std::string_view bytes) {
  return json::to_valid_utf8(bytes);
}

// `text` split at each line feed; a carriage return right before a line feed
// belongs to the line ending; a last line without a line feed counts, an empty
// rest after the last line feed does not.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace pelto::os
