/*
 * Puts a value into words: its kind, then the value, as in integer `5` or string "a". Booleans and
 * numbers are wrapped in backticks by quoted, while string adds double quotes and escapes itself.
 * floating_point takes bare digits from shortest and places the decimal point on its own; string
 * walks its input one decoded character at a time.
 */
#include "json/found.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>

namespace pelto::json::found {
namespace {

std::string quoted(std::string_view kind, std::string_view value) {
  std::string text(kind);
  text += " `";
  text += value;
  text += '`';
  return text;
}

// Shortest round-trip digits and the decimal exponent of their first digit:
// value = 0.d1d2d3… × 10^point.
struct Decimal {
  std::string digits;
  int point = 0;
};

// Needs a finite magnitude above zero; floating_point deals with sign, NaN, infinity and zero
// beforehand. For 12.34 the text is 1.234e+01, which gives digits 1234 and point 2.
Decimal shortest(double magnitude) {
  char buf[64];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  const std::size_t e = text.find('e');
  Decimal d;
  for (char c : text.substr(0, e))
    if (c != '.') d.digits.push_back(c);
  int exponent = 0;
  std::string_view exp = text.substr(e + 1);
  // std::from_chars accepts a minus sign but no plus, so "+01" would leave the exponent at 0.
  if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  // Scientific form has one digit before the point and Decimal has none, hence the extra 1.
  d.point = exponent + 1;
  return d;
}

// Characters that string writes as hexadecimal escapes because they would not show plainly.
// Newline, return, tab and zero match too, but string's own cases catch them earlier.
bool invisible(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  return c == 0xAD || (c >= 0x300 && c <= 0x36F) || c == 0x61C || c == 0x180E ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// Decodes one UTF-8 character at text[i]; returns its length (1 for a stray
// byte, which is then passed through as it is).
std::size_t decode(std::string_view text, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
  // A character cut off by the end of the text counts as a stray byte, which keeps the loop below
  // within bounds.
  if (i + len > text.size()) len = 1;
  if (len == 1) {
    c = b0 < 0x80 ? b0 : 0xFFFD;
    return 1;
  }
  // The mask drops the length bits of the lead byte. For C3 A9, len is 2 and the mask 1F: 3
  // shifted by 6, plus 29, gives E9.
  c = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k)
    c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return len;
}

}  // namespace

std::string boolean(bool value) {
  return quoted("boolean", value ? "true" : "false");
}

std::string unsigned_integer(std::uint64_t value) {
  return quoted("integer", std::to_string(value));
}

std::string signed_integer(std::int64_t value) {
  return quoted("integer", std::to_string(value));
}

std::string floating_point(double value) {
  std::string text;
  if (std::isnan(value)) return quoted("floating point", "NaN");
  // signbit also sees the sign of negative zero, which comes out as -0.0; a comparison with 0
  // would lose it.
  if (std::signbit(value)) text.push_back('-');
  const double magnitude = std::fabs(value);
  if (std::isinf(magnitude)) {
    text += "inf";
  } else if (magnitude == 0) {
    text += "0.0";
  } else {
    const Decimal d = shortest(magnitude);
    const int length = static_cast<int>(d.digits.size());
    const int kk = d.point;
    // Written out in full, never with an exponent; ".0" when there is no
    // fraction.
    if (kk >= length) {  // 1234e7 -> 12340000000.0
      text += d.digits;
      text.append(static_cast<std::size_t>(kk - length), '0');
      text += ".0";
    } else if (kk > 0) {  // 1234e-2 -> 12.34
      text.append(d.digits, 0, static_cast<std::size_t>(kk));
      text.push_back('.');
      text.append(d.digits, static_cast<std::size_t>(kk));
    } else {  // 1234e-8 -> 0.00001234
      text += "0.";
      // 1234e-8 has point -4, so four zeros go in; 0.5 has point 0 and gets none.
      text.append(static_cast<std::size_t>(-kk), '0');
      text += d.digits;
    }
  }
  return quoted("floating point", text);
}

std::string string(std::string_view value) {
  std::string text = "string \"";
  for (std::size_t i = 0; i < value.size();) {
    char32_t c = 0;
    const std::size_t len = decode(value, i, c);
    switch (c) {
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      case 0:
        text += "\\0";
        break;
      default:
        if (invisible(c)) {
          char hex[8];
          const auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16);
          text += "\\u{";
          text.append(hex, r.ptr);
          text += '}';
        } else {
          // Copies the source bytes instead of encoding c again, so a stray byte, decoded as FFFD,
          // stays what it was.
          text.append(value, i, len);
        }
    }
    i += len;
  }
  text += '"';
  return text;
}

}  // namespace pelto::json::found
