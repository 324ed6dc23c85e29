#include "json/utf8.h"

#include <cstring>

namespace pelto::json {
namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string Utf8Error::to_string() const {
  if (error_len == 0)
    return "incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to);
  return "invalid utf-8 sequence of " + std::to_string(error_len) + " bytes from index " +
         std::to_string(valid_up_to);
}

std::expected<void, Utf8Error> validate_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // ASCII runs, eight bytes at a time.
    while (size - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i == size) break;
    const unsigned char first = data[i];
    if (first < 0x80) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    const auto fail = [start](std::uint8_t len) {
      return std::unexpected(Utf8Error{.valid_up_to = start, .error_len = len});
    };
    std::size_t width = 0;
    if (first >= 0xC2 && first <= 0xDF) {
      width = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
      width = 3;
    } else if (first >= 0xF0 && first <= 0xF4) {
      width = 4;
    } else {
      return fail(1);
    }
    // The second byte's range depends on the first: it excludes overlong
    // forms, surrogates and code points above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
    for (std::size_t k = 1; k < width; ++k) {
      if (start + k >= size) return fail(0);
      const unsigned char b = data[start + k];
      const bool ok = k == 1 ? (b >= low && b <= high) : is_continuation(b);
      if (!ok) return fail(static_cast<std::uint8_t>(k));
    }
    i = start + width;
  }
  return {};
}

std::string_view trim_end_whitespace(std::string_view text) {
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           is_continuation(static_cast<unsigned char>(text[start])))
      --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t len = text.size() - start;
    char32_t c = lead;
    if (len > 1) {
      c = lead & (0x7Fu >> len);
      for (std::size_t k = 1; k < len; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[start + k]) & 0x3Fu);
    }
    if (!is_white_space(c)) break;
    text.remove_suffix(len);
  }
  return text;
}

}  // namespace pelto::json
