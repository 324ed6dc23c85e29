/*
 * Validates, repairs, trims and splits byte strings that should hold UTF-8. sequence_length is the
 * shared check: is_valid_utf8 stops where it returns 0, utf8_lossy puts U+FFFD there, and
 * trim_whitespace takes such bytes as text to keep. decode does no checking of its own and relies
 * on a length that sequence_length has just accepted. split_lines looks only at bytes, so
 * ill-formed input passes through it. The views returned by trim_whitespace and split_lines point
 * into the caller's buffer, which must outlive them.
 */
#include "os/unicode_text.h"

#include <cstddef>
#include <cstdint>

namespace pelto::os {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 with `bad` set to
// the length of the maximal ill-formed subpart there (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need = 0;
  // The range of the second byte, narrowed below for four lead bytes: E0 and F0 raise the minimum
  // to refuse overlong forms, ED lowers the maximum to refuse surrogates, and F4 lowers it to stay
  // within U+10FFFF.
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 == 0xE0) {
    need = 2, lo = 0xA0;
  } else if (b0 >= 0xE1 && b0 <= 0xEC) {
    need = 2;
  } else if (b0 == 0xED) {
    need = 2, hi = 0x9F;
  } else if (b0 >= 0xEE && b0 <= 0xEF) {
    need = 2;
  } else if (b0 == 0xF0) {
    need = 3, lo = 0x90;
  } else if (b0 >= 0xF1 && b0 <= 0xF3) {
    need = 3;
  } else if (b0 == 0xF4) {
    need = 3, hi = 0x8F;
  } else {
    // 80 to C1 and F5 to FF cannot start a character; `bad` stays 1.
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      // The text ends inside a character: E2 82 at the end gives 2, so both bytes share one
      // replacement.
      bad = k;
      return 0;
    }
    const std::uint8_t b = byte(i + k);
    const std::uint8_t min = k == 1 ? lo : 0x80;
    const std::uint8_t max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      // The byte that does not fit is left out of the count and is examined next as a possible
      // start. In E2 41, `bad` is 1 and the letter A survives.
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

// The code point of the well-formed sequence of `len` bytes at `p`.
char32_t decode(const char* p, std::size_t len) {
  const auto b = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<std::uint8_t>(p[k]));
  };
  switch (len) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t bad = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequence_length(bytes, i, bad);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t bad = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = sequence_length(bytes, i, bad);
    if (len == 0) {
      out.append("\xEF\xBF\xBD");
      // `bad` is at least 1 here, so the loop moves on.
      i += bad;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t bad = 0;
  // Leading: walk forward over white space.
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t len = sequence_length(text, begin, bad);
    if (len == 0 || !is_white_space(decode(text.data() + begin, len))) break;
    begin += len;
  }
  // Trailing: step back to the start of each character.
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const std::size_t len = sequence_length(text, start, bad);
    // The length must cover the whole stretch up to `end`. A space followed by a stray 80 gives
    // length 1 for a stretch of 2, so trimming stops there and both bytes stay.
    if (len != end - start || !is_white_space(decode(text.data() + start, len))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    // Without a line feed `nl` is npos, and substr takes all that is left.
    std::string_view line = text.substr(0, nl);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace pelto::os
