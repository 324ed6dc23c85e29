#include "commands/found.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "json/found.h"
#include "json/messages.h"

namespace pelto::commands {

namespace {

// The shortest digits that read back to the same double, written out without
// exponent, with ".0" added when there is no fraction: 1.5, 1000.0,
// 0.0000001, 18446744073709552000.0.
std::string float_text(double value) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return std::to_string(value);
  std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));  // -d.ddde+XX
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  // The decimal point goes after `point` digits.
  const long point = 1L + exponent;
  const long count = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace

std::string describe_found(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return std::string(json::found::kNull);
    case Type::boolean:
      return json::found::boolean(value.get<bool>());
    case Type::number_unsigned:
      return json::found::unsigned_integer(value.get<std::uint64_t>());
    case Type::number_integer:
      return json::found::signed_integer(value.get<std::int64_t>());
    case Type::number_float:
      return "floating point `" + float_text(value.get<double>()) + "`";
    case Type::string:
      return json::found::string(value.get_ref<const std::string&>());
    case Type::array:
      return std::string(json::found::kSequence);
    case Type::object:
      return std::string(json::found::kMap);
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  return "unit value";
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
  if (value.is_number_unsigned()) {
    std::uint64_t n = value.get<std::uint64_t>();
    if (n > max) return out_of_range();
    out = n;
    return true;
  }
  if (value.is_number_integer()) {
    std::int64_t n = value.get<std::int64_t>();
    if (n < 0 || static_cast<std::uint64_t>(n) > max) return out_of_range();
    out = static_cast<std::uint64_t>(n);
    return true;
  }
  error = invalid_type(value, type_name);
  return false;
}

}  // namespace pelto::commands
