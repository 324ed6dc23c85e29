/*
 * Decodes UTF-8 one step at a time and builds validation, repair and white-space trimming on that
 * step; lower-casing works on plain bytes instead. The decoder needs an index inside the text,
 * which its callers' loops check first. It reports a length of at least 1 even for bad input, so
 * those loops keep moving forward. Nothing is shared between calls, and a trimmed view points into
 * the caller's text, which must outlive it.
 */
#include "zuvdb/text.h"

#include <cstdint>

namespace pelto::zuvdb {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One step of decoding: a code point and its length, or (when `valid` is
// false) the length of the maximal invalid subsequence at this position.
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
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0Fu;
    // The narrowed ranges exclude overlong forms (after E0 and F0), surrogates (after ED) and
    // values above U+10FFFF (after F4).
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
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) return {0, k, false};
    const unsigned char c = byte(i + k);
    // Only the first continuation byte has a narrowed range.
    const unsigned char lo = k == 1 ? low : 0x80;
    const unsigned char hi = k == 1 ? high : 0xBF;
    // The offending byte is not counted, so it is decoded afresh: in E2 41 the error has length 1
    // and the "A" survives.
    if (c < lo || c > hi) return {0, k, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (c & 0x3Fu);
  }
  return {cp, need + 1, true};
}

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string repair_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  std::size_t run = 0;  // start of the valid stretch not yet copied
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = decode_at(bytes, i);
    // Valid bytes are copied in stretches. For "a", FF, "b" this appends "a" and the replacement
    // and sets `run` to 2; the final append adds "b".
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

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_at(bytes, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

std::size_t leading_space_bytes(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    if (!d.valid || !is_white_space(d.code_point)) break;
    i += d.length;
  }
  return i;
}

std::string_view trim_space(std::string_view text) {
  text.remove_prefix(leading_space_bytes(text));
  // Walk forward, remembering where the last non-space character ended.
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    i += d.length;
    // Invalid bytes count as content and are kept. For "a b  " the last update sets `end` to 3, so
    // the inner space stays.
    if (!d.valid || !is_white_space(d.code_point)) end = i;
  }
  return text.substr(0, end);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace pelto::zuvdb
