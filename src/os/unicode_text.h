#pragma once

// Splitting text read from files and child processes into lines. UTF-8
// checks, repair and white-space trimming are json/utf8.h.

#include <string_view>
#include <vector>

namespace pelto::os {

// `text` split at each line feed; a carriage return right before a line feed
// belongs to the line ending; a last line without a line feed counts, an empty
// rest after the last line feed does not.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace pelto::os
