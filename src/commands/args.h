#pragma once

// Typed reading of a command's arguments from the page's argument object.
//
// Each argument type is a small struct: its Value, whether an absent key is
// allowed, and `convert`, which turns the JSON value into the Value or gives
// the decoding message. `read_arg<Type>(command, args, key)` looks the key up
// and wraps every failure into the invalid-arguments text naming the key and
// the command:
//
//   auto path = read_arg<Text>("park_dir", args, "path");
//   // "invalid args `path` for command `park_dir`: command park_dir missing required key path"

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/texts.h"

namespace pelto::commands {

template <class T>
using Converted = std::expected<T, std::string>;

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

// Finds `key` in `args`; null when the key is absent or `args` is no object.
const nlohmann::json* find_arg(const nlohmann::json& args, std::string_view key);

template <class Type>
Converted<typename Type::Value> read_arg(std::string_view command, const nlohmann::json& args,
                                         std::string_view key) {
  auto fail = [&](std::string_view detail) {
    return std::unexpected(texts::invalid_args(key, command, detail));
  };
  if (args.is_binary()) return fail(texts::bytes_payload(command, key));
  const nlohmann::json* value = find_arg(args, key);
  if (value == nullptr) {
    if constexpr (Type::kOptional) {
      return typename Type::Value{};
    } else {
      return fail(texts::missing_key(command, key));
    }
  }
  auto converted = Type::convert(*value);
  if (!converted) return fail(converted.error());
  return std::move(*converted);
}

}  // namespace pelto::commands
