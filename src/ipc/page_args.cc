/*
 * Checks JSON arguments and converts them to C++ types, refusing a wrong type instead of coercing
 * it. Each converter returns a value or an error text, and the first failure ends the conversion.
 * The optional, list and pair converters build on the plain ones, and the integer converters share
 * one range check. Type and range errors describe the value they met through found_text.
 */
#include "ipc/page_args.h"

#include <limits>

#include "ipc/texts.h"
#include "json/found.h"
#include "json/texts.h"

namespace pelto::ipc {

namespace {

// An integer of at most `max`, the type named `type_name` (u16, u64, usize).
Converted<std::uint64_t> read_unsigned(const nlohmann::json& value, std::uint64_t max,
                                       std::string_view type_name) {
  // An integer outside the range is an invalid value, while anything that is not an integer is an
  // invalid type: for U16, 70000 gives the first, and "80" or 1.5 the second.
  auto out_of_range = [&] {
    return std::unexpected(json::texts::invalid_value(found_text(value), type_name));
  };
  // This test must come first: is_number_integer() is also true for unsigned values, and reading
  // one above the int64_t maximum as signed would make it negative.
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    if (n > max) return out_of_range();
    return n;
  }
  if (value.is_number_integer()) {
    const std::int64_t n = value.get<std::int64_t>();
    // The sign is tested before the cast, which would turn -1 into 18446744073709551615 and let it
    // pass the U64 bound.
    if (n < 0 || static_cast<std::uint64_t>(n) > max) return out_of_range();
    return static_cast<std::uint64_t>(n);
  }
  return std::unexpected(invalid_type(value, type_name));
}

}  // namespace

std::string found_text(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
      return std::string(json::found::kNull);
    case Type::boolean:
      return json::found::boolean(value.get<bool>());
    case Type::number_unsigned:
      return json::found::unsigned_integer(value.get<std::uint64_t>());
    case Type::number_integer: {
      const auto n = value.get<std::int64_t>();
      // A signed integer that is not negative is described as an unsigned one, so 5 reads the same
      // however it is stored.
      return n >= 0 ? json::found::unsigned_integer(static_cast<std::uint64_t>(n))
                    : json::found::signed_integer(n);
    }
    case Type::number_float:
      return json::found::floating_point(value.get<double>());
    case Type::string:
      return json::found::string(value.get_ref<const std::string&>());
    case Type::array:
      return std::string(json::found::kSequence);
    case Type::object:
      return std::string(json::found::kMap);
    case Type::binary:
      return std::string(texts::kByteArray);
  }
  return std::string(json::found::kNull);
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return json::texts::invalid_type(found_text(found), expected);
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  return json::texts::invalid_length(n, expected);
}

std::string too_many_elements(std::size_t n) {
  return invalid_length(n, texts::kFewerElements);
}

// A missing key and a JSON null differ: the first gives nullptr, the second a pointer to the null
// value. The pointer leads into `args`, so it must not outlive that object or a change to it.
const nlohmann::json* find_arg(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

Converted<std::string> arg::Text::convert(const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected(invalid_type(value, json::texts::kExpectedString));
  return value.get<std::string>();
}

Converted<std::optional<std::string>> arg::OptionalText::convert(const nlohmann::json& value) {
  // Null succeeds with no value. Anything else must pass the plain text conversion, so 5 still
  // fails.
  if (value.is_null()) return std::optional<std::string>{};
  auto text = arg::Text::convert(value);
  if (!text) return std::unexpected(std::move(text.error()));
  return std::optional<std::string>{std::move(*text)};
}

Converted<bool> arg::Bool::convert(const nlohmann::json& value) {
  if (!value.is_boolean())
    return std::unexpected(invalid_type(value, json::texts::kExpectedBoolean));
  return value.get<bool>();
}

Converted<std::optional<bool>> arg::OptionalBool::convert(const nlohmann::json& value) {
  if (value.is_null()) return std::optional<bool>{};
  auto flag = arg::Bool::convert(value);
  if (!flag) return std::unexpected(std::move(flag.error()));
  return std::optional<bool>{*flag};
}

Converted<std::uint16_t> arg::U16::convert(const nlohmann::json& value) {
  auto n =
      read_unsigned(value, std::numeric_limits<std::uint16_t>::max(), json::texts::kExpectedU16);
  if (!n) return std::unexpected(std::move(n.error()));
  return static_cast<std::uint16_t>(*n);
}

Converted<std::uint64_t> arg::U64::convert(const nlohmann::json& value) {
  return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), json::texts::kExpectedU64);
}

Converted<std::uint64_t> arg::Count::convert(const nlohmann::json& value) {
  // The bound is the largest std::size_t, so it follows the platform's word size, unlike that of
  // U64.
  return read_unsigned(value, std::numeric_limits<std::size_t>::max(), json::texts::kExpectedUsize);
}

Converted<std::vector<std::string>> arg::TextList::convert(const nlohmann::json& value) {
  if (!value.is_array())
    return std::unexpected(invalid_type(value, json::texts::kExpectedSequence));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    auto text = arg::Text::convert(element);
    // One bad element fails the whole list, and the texts already collected are discarded.
    if (!text) return std::unexpected(std::move(text.error()));
    out.push_back(std::move(*text));
  }
  return out;
}

Converted<arg::PairList::Value> arg::PairList::convert(const nlohmann::json& value) {
  static constexpr std::string_view kPair = texts::kExpectedPair;
  if (!value.is_array())
    return std::unexpected(invalid_type(value, json::texts::kExpectedSequence));
  Value out;
  out.reserve(value.size());
  for (const auto& element : value) {
    // The checks run from left to right and the first fault is the one reported: [] has length 0,
    // [5] fails on its type and not its length, ["a"] has length 1, and ["a", 5, "c"] fails on the
    // 5 before its third element counts.
    if (!element.is_array()) return std::unexpected(invalid_type(element, kPair));
    if (element.empty()) return std::unexpected(invalid_length(0, kPair));
    auto name = arg::Text::convert(element[0]);
    if (!name) return std::unexpected(std::move(name.error()));
    if (element.size() < 2) return std::unexpected(invalid_length(1, kPair));
    // The second element may be null but must be present: ["a", null] gives "a" with no value.
    auto second = arg::OptionalText::convert(element[1]);
    if (!second) return std::unexpected(std::move(second.error()));
    if (element.size() > 2) return std::unexpected(too_many_elements(element.size()));
    out.emplace_back(std::move(*name), std::move(*second));
  }
  return out;
}

}  // namespace pelto::ipc
