#pragma once

// Small helpers for UTF-8 text read from files and child processes.

#include <string>
#include <string_view>
#include <vector>

namespace pelto::os {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed subpart.
std::string utf8_lossy(std::string_view bytes);

// `text` (valid UTF-8) without the characters of the Unicode White_Space
// property at either end.
std::string_view trim_whitespace(std::string_view text);

// `text` split at each line feed; a carriage return right before a line feed
// belongs to the line ending; a last line without a line feed counts, an empty
// rest after the last line feed does not.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace pelto::os
