#pragma once

// The decoding messages of the reply vocabulary that the JSON reader does not
// produce itself.

#include <span>
#include <string>
#include <string_view>

namespace pelto::ipc::msg {

inline constexpr std::string_view kUnitVariantForStruct =
    "invalid type: unit variant, expected struct variant";
inline constexpr std::string_view kUnitVariantForNewtype =
    "invalid type: unit variant, expected newtype variant";

// What the enumeration readers expect, as named in "invalid type: …, expected {}".
inline constexpr std::string_view kExpectedPathString = "path string";
inline constexpr std::string_view kExpectedStringOrMap = "string or map";
inline constexpr std::string_view kExpectedUnit = "unit";
inline constexpr std::string_view kExpectedSingleKeyMap = "map with a single key";
inline constexpr std::string_view kExpectedPair = "a tuple of size 2";

// "unknown variant `{text}`, expected `a`" / "… expected `a` or `b`" /
// "… expected one of `a`, `b`, `c`"
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names);

// "struct {name}"
std::string struct_description(std::string_view name);
// "struct variant ResponseData::{name}"
std::string struct_variant_description(std::string_view name);
// "{description} with {count} elements" ("element" for one)
std::string with_elements(std::string_view description, std::size_t count);

}  // namespace pelto::ipc::msg
