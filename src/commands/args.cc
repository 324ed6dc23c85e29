/*
 * Turns single JSON values into typed C++ values without coercion: a value of the wrong JSON type
 * becomes an error text, not a guess. The optional and list converters build on the one for text,
 * and the integer converters share one helper that differs only in limit and type name. Lists stop
 * at their first bad element and return no partial result.
 */
#include "commands/args.h"

#include <limits>

#include "commands/found.h"

namespace pelto::commands {

namespace {

Converted<std::uint64_t> unsigned_of(const nlohmann::json& value, std::uint64_t max,
                                     std::string_view type_name) {
  std::uint64_t out = 0;
  std::string error;
  if (!read_unsigned(value, max, type_name, out, error)) return std::unexpected(std::move(error));
  return out;
}

}  // namespace

// Returns a pointer into args, so args must outlive it. A key that is present with the value null
// gives a non-null pointer; only an absent key, or args that is no object, gives nullptr.
const nlohmann::json* find_arg(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

Converted<std::string> Text::convert(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
  return value.get<std::string>();
}

// Null is a success holding an empty optional, while a number or boolean is still an error.
Converted<std::optional<std::string>> OptionalText::convert(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<std::string>{};
  auto text = Text::convert(value);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string>{std::move(*text)};
}

Converted<bool> Bool::convert(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Converted<std::uint16_t> U16::convert(const nlohmann::json& value) {
  auto n = unsigned_of(value, std::numeric_limits<std::uint16_t>::max(), "u16");
  if (!n) return std::unexpected(std::move(n.error()));
  // The limit of 65535 was handed to the helper, so this cast narrows a value already held to that
  // range.
  return static_cast<std::uint16_t>(*n);
}

Converted<std::uint64_t> U64::convert(const nlohmann::json& value) {
  return unsigned_of(value, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Converted<std::uint64_t> Count::convert(const nlohmann::json& value) {
  return unsigned_of(value, std::numeric_limits<std::size_t>::max(), "usize");
}

Converted<std::vector<std::string>> TextList::convert(const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto text = Text::convert(element);
    if (!text) return std::unexpected(std::move(text.error()));
    out.push_back(std::move(*text));
  }
  return out;
}

// The order of the checks decides which error is reported: [] gives length 0, [5] a type error for
// the name, ["a"] length 1, and ["a",null,1] too many elements. In ["a",5,1] the wrong type of the
// second element is reported before the excess length.
Converted<PairList::Value> PairList::convert(const nlohmann::json& value) {
  static constexpr std::string_view kPair = "a tuple of size 2";
  if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
  Value out;
  out.reserve(value.size());
  for (const auto& element : value) {
    if (!element.is_array()) return std::unexpected(invalid_type(element, kPair));
    if (element.empty()) return std::unexpected(invalid_length(0, kPair));
    auto name = Text::convert(element[0]);
    if (!name) return std::unexpected(std::move(name.error()));
    if (element.size() < 2) return std::unexpected(invalid_length(1, kPair));
    auto second = OptionalText::convert(element[1]);
    if (!second) return std::unexpected(std::move(second.error()));
    if (element.size() > 2) return std::unexpected(too_many_elements(element.size()));
    out.emplace_back(std::move(*name), std::move(*second));
  }
  return out;
}

}  // namespace pelto::commands
