// JSON strings: plain runs are found eight bytes at a time and copied whole;
// escapes, \uXXXX surrogate pairs included, are decoded into the scratch buffer.

#include <cstdint>

#include "json/hex.h"
#include "json/plain_run.h"
#include "json/reader.h"

namespace pelto::json {
namespace {

// Reads the inside of JSON strings, starting after the opening quote, either decoding the text or
// just stepping over it. Both loops jump with find_special() to the next quote, backslash or
// control character. parse_string() returns a view into the input when there is no escape; at the
// first escape it switches to scratch_, where it and the escape methods append in turn. That
// shared buffer is why a decoded view lasts only until the reader is used again.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: the top bits 3 join C0, and the low six bits 29 join 80.
    const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)),
                          static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  }
}

}  // namespace

Result<std::string_view> Reader::read_string() {
  const int c = peek();
  if (c == '"') {
    ++pos_;
    return parse_string();
  }
  if (c == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
  return std::unexpected(invalid_type(texts::kExpectedString));
}

Result<std::string_view> Reader::parse_string() {
  // Marks the first byte not yet copied. For ab\ncd, "ab" is copied, the escape adds a line feed,
  // `start` moves to the c, and the closing quote copies "cd".
  const char* start = pos_;
  bool copied = false;
  for (;;) {
    pos_ = detail::find_special(pos_, end_);
    if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingString));
    const char c = *pos_;
    if (c == '"') {
      // An empty string also ends here, as an empty view into the input.
      if (!copied) {
        const std::string_view text(start, static_cast<std::size_t>(pos_ - start));
        ++pos_;
        return text;
      }
      scratch_.append(start, pos_);
      ++pos_;
      return std::string_view(scratch_);
    }
    if (c == '\\') {
      if (!copied) {
        // Cleared at the first escape only; clearing at later ones would lose the text decoded so
        // far.
        scratch_.clear();
        copied = true;
      }
      scratch_.append(start, pos_);
      ++pos_;
      if (auto escape = parse_escape(); !escape) return std::unexpected(escape.error());
      start = pos_;
      continue;
    }
    // Consumed first so that the position counts it; a raw line feed therefore reports column 0 of
    // the following line.
    ++pos_;
    return std::unexpected(error_here(texts::kControlCharacter));
  }
}

// Needs no buffer, so scratch_ keeps its content while strings are skipped.
Result<void> Reader::skip_string() {
  for (;;) {
    pos_ = detail::find_special(pos_, end_);
    if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingString));
    const char c = *pos_;
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (c != '\\') return std::unexpected(error_here(texts::kControlCharacter));
    ++pos_;
    if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingString));
    switch (*pos_++) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        break;
      case 'u':
        // Checks the four hex digits but not surrogate pairing, which belongs to
        // parse_unicode_escape().
        if (auto hex = decode_hex_escape(); !hex) return std::unexpected(hex.error());
        break;
      default:
        return std::unexpected(error_here(texts::kInvalidEscape));
    }
  }
}

Result<std::uint16_t> Reader::decode_hex_escape() {
  if (end_ - pos_ < 4) {
    pos_ = end_;
    return std::unexpected(error_here(texts::kEofWhileParsingString));
  }
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_value(*pos_++);
    if (digit < 0) return std::unexpected(error_here(texts::kInvalidEscape));
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(value);
}

// Appends to scratch_, so parse_string() must have cleared it and copied the preceding run before
// calling.
Result<void> Reader::parse_escape() {
  if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingString));
  switch (*pos_++) {
    case '"':
      scratch_.push_back('"');
      return {};
    case '\\':
      scratch_.push_back('\\');
      return {};
    case '/':
      scratch_.push_back('/');
      return {};
    case 'b':
      scratch_.push_back('\b');
      return {};
    case 'f':
      scratch_.push_back('\f');
      return {};
    case 'n':
      scratch_.push_back('\n');
      return {};
    case 'r':
      scratch_.push_back('\r');
      return {};
    case 't':
      scratch_.push_back('\t');
      return {};
    case 'u':
      return parse_unicode_escape();
    default:
      return std::unexpected(error_here(texts::kInvalidEscape));
  }
}

Result<void> Reader::parse_unicode_escape() {
  auto first = decode_hex_escape();
  if (!first) return std::unexpected(first.error());
  const std::uint16_t n1 = *first;
  // A trailing surrogate cannot come first, and on its own it has no UTF-8 form.
  if (n1 >= 0xDC00 && n1 <= 0xDFFF)
    return std::unexpected(error_here(texts::kLoneLeadingSurrogate));
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    append_utf8(scratch_, n1);
    return {};
  }
  // A leading surrogate must be followed by \u and a trailing one.
  for (char expected : {'\\', 'u'}) {
    if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingString));
    if (*pos_++ != expected) return std::unexpected(error_here(texts::kUnexpectedEndOfHexEscape));
  }
  // Any four hex digits are accepted here, so the range test below has to confirm that they form a
  // trailing surrogate.
  auto second = decode_hex_escape();
  if (!second) return std::unexpected(second.error());
  const std::uint16_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return std::unexpected(error_here(texts::kLoneLeadingSurrogate));
  // Each half carries ten bits. D83D and DE00 give 3D and 200, joined to F600, and adding 10000
  // yields U+1F600; the largest pair, DBFF and DFFF, yields U+10FFFF.
  const std::uint32_t c =
      ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | static_cast<std::uint32_t>(n2 - 0xDC00)) +
      0x10000;
  if (c > 0x10FFFF) return std::unexpected(error_here(texts::kInvalidUnicodeCodePoint));
  append_utf8(scratch_, c);
  return {};
}

}  // namespace pelto::json
