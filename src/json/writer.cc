/*
 * Appends JSON strings and decimal integers to the end of a caller's string, leaving what it
 * already holds in place. Strings are copied in runs between the bytes that need escaping, and
 * integers are formatted in small stack buffers first.
 */
#include "json/writer.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>

#include "json/plain_run.h"

namespace pelto::json {
namespace {

// For each byte: 0 when it is copied as is, 'u' for \u00xx, else the letter
// that follows the backslash.
constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> table{};
  // This must come before the named escapes, which overwrite some of these entries.
  for (std::size_t c = 0; c < 0x20; ++c) table[c] = 'u';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* special = detail::find_special(p, end);
    out.append(p, special);
    if (special == end) break;
    const auto byte = static_cast<unsigned char>(*special);
    // Each byte find_special stops at needs a nonzero entry here, or a NUL would follow the
    // backslash.
    const char escape = kEscape[byte];
    if (escape == 'u') {
      const char seq[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
      out.append(seq, sizeof seq);
    } else {
      const char seq[2] = {'\\', escape};
      out.append(seq, sizeof seq);
    }
    p = special + 1;
  }
  out.push_back('"');
}

void append_u64(std::string& out, std::uint64_t value) {
  // Exactly enough for the largest value, 18446744073709551615.
  char buf[20];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

void append_i64(std::string& out, std::int64_t value) {
  // The lowest value, -9223372036854775808, fills all 20 places with its sign.
  char buf[20];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

void append_u128(std::string& out, uint128 value) {
  constexpr std::uint64_t kTen19 = 10'000'000'000'000'000'000ULL;
  if (value <= UINT64_MAX) {
    append_u64(out, static_cast<std::uint64_t>(value));
    return;
  }
  // Above 2^64: the leading digits, then the lower 19 digits zero-padded.
  append_u128(out, value / kTen19);
  char buf[19];
  auto low = static_cast<std::uint64_t>(value % kTen19);
  // Fills all 19 places from the right, so 20000000000000000000 is written as "2" and then
  // nineteen zeros.
  for (char* p = buf + sizeof buf; p != buf; low /= 10) *--p = static_cast<char>('0' + low % 10);
  out.append(buf, sizeof buf);
}

}  // namespace pelto::json
