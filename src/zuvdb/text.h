#pragma once

// ASCII case folding for the engines and the connection settings. UTF-8
// checks, repair and white-space trimming are json/utf8.h.

#include <string>
#include <string_view>

namespace pelto::zuvdb {

// A copy with A-Z mapped to a-z; every other byte unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace pelto::zuvdb
