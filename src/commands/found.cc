#include "commands/found.h"

#include <charconv>
#include <cstdint>

namespace pelto::commands {

namespace {

// Shortest text that reads back to the same double, without exponent, with
// ".0" added when it has no decimal point: 1.5, 1000.0, 0.0000001.
std::string float_text(double value) {
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
  if (text.find('.') == std::string::npos && text.find_first_of("0123456789") != std::string::npos)
    text += ".0";
  return text;
}

void append_hex_escape(std::string& out, unsigned code) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code, 16);
  (void)ec;
  out += "\\u{";
  out.append(digits, end);
  out += '}';
}

// A text in double quotes with backslash escapes for the quotation mark, the
// backslash and control characters; every other character as it is.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          append_hex_escape(out, c);
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
          // C1 control characters U+0080 to U+009F.
          append_hex_escape(out, static_cast<unsigned char>(text[i + 1]));
          ++i;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string describe_found(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null: return "null";
    case Type::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Type::string: return "string " + quoted(value.get_ref<const std::string&>());
    case Type::array: return "sequence";
    case Type::object: return "map";
    case Type::binary: return "byte array";
    case Type::discarded: break;
  }
  return "unit value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  std::string out = "invalid type: " + describe_found(found) + ", expected ";
  out.append(expected);
  return out;
}

std::string invalid_length(std::size_t n, std::string_view expected) {
  std::string out = "invalid length " + std::to_string(n) + ", expected ";
  out.append(expected);
  return out;
}

std::string too_many_elements(std::size_t n) {
  return invalid_length(n, "fewer elements in array");
}

bool read_unsigned(const nlohmann::json& value, std::uint64_t max, std::string_view type_name,
                   std::uint64_t& out, std::string& error) {
  auto out_of_range = [&] {
    error = "invalid value: " + describe_found(value) + ", expected ";
    error.append(type_name);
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
