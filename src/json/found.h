#pragma once

// How a value that was found is named in "invalid type: {found}, expected …"
// and "invalid value: {found}, expected …" messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace pelto::json::found {

inline constexpr std::string_view kNull = "null";
inline constexpr std::string_view kSequence = "sequence";
inline constexpr std::string_view kMap = "map";

// boolean `true` / boolean `false`
std::string boolean(bool value);
// integer `5`, integer `-1`
std::string unsigned_integer(std::uint64_t value);
std::string signed_integer(std::int64_t value);
// floating point `1.5`: the shortest digits that read back as the same double,
// written out in decimal notation, ".0" added when there is no fraction
// ("100000.0", "0.0000001", "18446744073709552000.0").
std::string floating_point(double value);
// string "abc": the text in double quotes, with backslash escapes for the quotation
// mark, the backslash, \t \r \n, \0 and \u{…} for other control characters and
// invisible format characters.
std::string string(std::string_view text);

}  // namespace pelto::json::found
