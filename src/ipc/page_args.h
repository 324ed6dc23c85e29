#pragma once

// Reading the page's argument values: the one converter from a parsed JSON
// value to a typed value, used by the commands' arguments, by the records
// nested in them (DbConnSpec, SettingsPatch) and by the shell's own calls.
//
// Each type is a small struct: its Value, whether an absent key is allowed,
// and `convert`, which turns the JSON value into the Value or gives the
// decoding message ("invalid type: integer `5`, expected a string"). The
// messages carry no position: the arguments were parsed before.
//
//   auto port = arg::U16::convert(value);   // "invalid value: integer `70000`, expected u16"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelto::ipc {

template <class T>
using Converted = std::expected<T, std::string>;

// How `value` is named in decoding messages: null · boolean `true` ·
// integer `5` · floating point `1.5` · string "a\"b" · sequence · map ·
// byte array.
std::string found_text(const nlohmann::json& value);

// "invalid type: <found>, expected <expected>"
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// "invalid length <n>, expected <expected>"
std::string invalid_length(std::size_t n, std::string_view expected);

// "invalid length <n>, expected fewer elements in array"
std::string too_many_elements(std::size_t n);

// The argument types; their names follow the page's types, not the request
// fields of command.h.
namespace arg {

struct Text {
  using Value = std::string;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

// Absent, or null: none.
struct OptionalText {
  using Value = std::optional<std::string>;
  static constexpr bool kOptional = true;
  static Converted<Value> convert(const nlohmann::json& value);
};

struct Bool {
  using Value = bool;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

// Absent, or null: none.
struct OptionalBool {
  using Value = std::optional<bool>;
  static constexpr bool kOptional = true;
  static Converted<Value> convert(const nlohmann::json& value);
};

// Unsigned integers refuse strings of digits, fractions and exponents; an
// integer out of range gives "invalid value: integer `<n>`, expected <type>".
struct U16 {
  using Value = std::uint16_t;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

struct U64 {
  using Value = std::uint64_t;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

// A count or limit: the platform's size type, named usize in messages.
struct Count {
  using Value = std::uint64_t;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

struct TextList {
  using Value = std::vector<std::string>;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

// [[text, text or null], …]
struct PairList {
  using Value = std::vector<std::pair<std::string, std::optional<std::string>>>;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value);
};

}  // namespace arg

// Finds `key` in `args`; null when the key is absent or `args` is no object.
const nlohmann::json* find_arg(const nlohmann::json& args, std::string_view key);

}  // namespace pelto::ipc
