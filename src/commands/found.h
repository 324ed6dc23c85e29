#pragma once

// How a JSON value of the page's arguments is named in decoding messages
// ("invalid type: integer `5`, expected a string"), and the messages built
// from it. These messages carry no position: the arguments were parsed before.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pelto::commands {

// null · boolean `true` · integer `5` · floating point `1.5` ·
// string "a\"b" · sequence · map · byte array
std::string describe_found(const nlohmann::json& value);

// "invalid type: <found>, expected <expected>"
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// "invalid length <n>, expected <expected>"
std::string invalid_length(std::size_t n, std::string_view expected);

// "invalid length <n>, expected fewer elements in array"
std::string too_many_elements(std::size_t n);

// Reads an unsigned integer of at most `max`, naming the type `type_name`
// (u16, u64, usize) in its messages: an integer out of range gives
// "invalid value: integer `<n>`, expected <type>", a number with a fraction
// or exponent "invalid type: floating point `<x>`, expected <type>", and any
// other value "invalid type: <found>, expected <type>".
bool read_unsigned(const nlohmann::json& value, std::uint64_t max, std::string_view type_name,
                   std::uint64_t& out, std::string& error);

}  // namespace pelto::commands
