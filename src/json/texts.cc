/*
 * Builds the failure messages that carry details, each by joining fixed words and the caller's
 * pieces into a new string.
 */
#include "json/texts.h"

#include <initializer_list>

namespace pelto::json::texts {
namespace {

// The parts need to live only for the call, since the result owns its bytes.
std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (auto part : parts) text += part;
  return text;
}

}  // namespace

std::string invalid_type(std::string_view found, std::string_view expected) {
  return concat({"invalid type: ", found, ", expected ", expected});
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return concat({"invalid value: ", found, ", expected ", expected});
}

std::string missing_field(std::string_view name) {
  return concat({"missing field `", name, "`"});
}

std::string duplicate_field(std::string_view name) {
  return concat({"duplicate field `", name, "`"});
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  // The temporary from to_string lasts until the return statement ends, after concat has copied
  // it.
  return concat({"invalid length ", std::to_string(length), ", expected ", expected});
}

}  // namespace pelto::json::texts
