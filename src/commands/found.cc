/*
 * Builds the decoding messages for argument values and reads bounded unsigned integers. Wording
 * for a found value comes from ipc::found_text through describe_found, so the messages that quote
 * one agree.
 */
#include "commands/found.h"

#include <cstdint>
#include <string_view>

#include "ipc/db_endpoint.h"
#include "json/found.h"
#include "json/messages.h"

namespace pelto::commands {

std::string describe_found(const nlohmann::json& value) {
  return ipc::found_text(value);
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return json::msg::invalid_type(describe_found(found), expected);
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  return json::msg::invalid_length(n, expected);
}

std::string too_many_elements(std::size_t n) {
  return invalid_length(n, "fewer elements in array");
}

bool read_unsigned(const nlohmann::json& value, std::uint64_t max, std::string_view type_name,
                   std::uint64_t& out, std::string& error) {
  auto out_of_range = [&] {
    error = json::msg::invalid_value(describe_found(value), type_name);
    return false;
  };
  // With max 65535, 8080 is stored and 70000 gives the out-of-range message. `out` is written only
  // on success, `error` only on failure.
  if (value.is_number_unsigned()) {
    std::uint64_t n = value.get<std::uint64_t>();
    if (n > max) return out_of_range();
    out = n;
    return true;
  }
  if (value.is_number_integer()) {
    std::int64_t n = value.get<std::int64_t>();
    // The sign is tested before the cast: -1 cast first would become 2^64-1 and pass a 64-bit max.
    if (n < 0 || static_cast<std::uint64_t>(n) > max) return out_of_range();
    out = static_cast<std::uint64_t>(n);
    return true;
  }
  error = invalid_type(value, type_name);
  return false;
}

}  // namespace pelto::commands
