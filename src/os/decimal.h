#pragma once

// Unsigned decimals in the texts of other programs (.env files, PHP's
// output): digits only, after at most one '+'.

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>

namespace pelto::os {

// The number `text` writes, or none when it holds anything else or the
// number does not fit in T.
template <std::unsigned_integral T>
std::optional<T> parse_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  T value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace pelto::os
