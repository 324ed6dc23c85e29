#include "json/utf8.h"

#include <cstdint>
#include <cstring>

namespace pelto::json {
namespace {

bool is_continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The first byte at or after `i` that is not ASCII; the size when there is
// none. Eight bytes at a time.
std::size_t skip_ascii(std::string_view s, std::size_t i) {
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  while (s.size() - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if ((word & kHighs) != 0) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

// One step of decoding at `i`: a code point and its length, or (when `valid`
// is false) the length of the maximal ill-formed subsequence there.
struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};

Decoded decode_at(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return {0, k, false};
    const unsigned char c = byte(i + k);
    // Only the first continuation byte has a narrowed range.
    const unsigned char lo = k == 1 ? low : 0x80;
    const unsigned char hi = k == 1 ? high : 0xBF;
    if (c < lo || c > hi) return {0, k, false};
    cp = (cp << 6) | (c & 0x3Fu);
  }
  return {cp, need + 1, true};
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
  while ((i = skip_ascii(bytes, i)) < size) {
    const unsigned char first = data[i];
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

bool is_valid_utf8(std::string_view bytes) {
  return validate_utf8(bytes).has_value();
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  std::size_t run = 0;  // start of the well-formed stretch not yet copied
  while ((i = skip_ascii(bytes, i)) < bytes.size()) {
    const Decoded d = decode_at(bytes, i);
    if (!d.valid) {
      out.append(bytes.substr(run, i - run));
      out.append(kReplacement);
      run = i + d.length;
    }
    i += d.length;
  }
  out.append(bytes.substr(run));
  return out;
}

std::string_view trim_start_whitespace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    if (!d.valid || !is_white_space(d.code_point)) break;
    i += d.length;
  }
  return text.substr(i);
}

std::string_view trim_whitespace(std::string_view text) {
  return trim_end_whitespace(trim_start_whitespace(text));
}

std::string_view trim_end_whitespace(std::string_view text) {
  while (!text.empty()) {
    // Step back to the start of the last character; an ill-formed tail is
    // not white space.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           is_continuation(static_cast<unsigned char>(text[start])))
      --start;
    const Decoded d = decode_at(text, start);
    if (!d.valid || d.length != text.size() - start || !is_white_space(d.code_point)) break;
    text.remove_suffix(d.length);
  }
  return text;
}

std::string cut_with_ellipsis(std::string_view text, std::size_t max_bytes) {
  constexpr std::string_view kEllipsis = "\xe2\x80\xa6";
  if (text.size() <= max_bytes) return std::string(text);
  const std::size_t room = max_bytes - kEllipsis.size();
  // Never end inside a character: step back over its continuation bytes (at
  // most three; more are ill-formed anyway).
  std::size_t end = room;
  while (end > 0 && room - end < 3 && is_continuation(static_cast<unsigned char>(text[end]))) --end;
  std::string out(text.substr(0, end));
  out.append(kEllipsis);
  return out;
}

}  // namespace pelto::json
