#pragma once

// Text helpers shared by the engines and the connection settings: UTF-8
// repair, Unicode white space, ASCII case folding.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelto::zuvdb {

// Decodes `bytes` as UTF-8, replacing every maximal invalid subsequence by
// U+FFFD (the replacement the Unicode standard recommends).
std::string repair_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Number of leading bytes of `text` that are characters with the Unicode
// White_Space property.
std::size_t leading_space_bytes(std::string_view text);

// `text` without leading and trailing Unicode white space.
std::string_view trim_space(std::string_view text);

// A copy with A-Z mapped to a-z; every other byte unchanged.
std::string ascii_lower(std::string_view text);

}  // namespace pelto::zuvdb
