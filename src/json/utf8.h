#pragma once

// UTF-8 validation with the byte positions of the first fault, and trimming of
// trailing Unicode white space.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace pelto::json {

struct Utf8Error {
  // Bytes before the faulty sequence; all of them are valid UTF-8.
  std::size_t valid_up_to = 0;
  // Length of the invalid sequence (1 to 3), or 0 when the input ends inside a
  // character that was valid so far.
  std::uint8_t error_len = 0;

  // "invalid utf-8 sequence of {error_len} bytes from index {valid_up_to}" or
  // "incomplete utf-8 byte sequence from index {valid_up_to}".
  std::string to_string() const;

  friend bool operator==(const Utf8Error&, const Utf8Error&) = default;
};

// Accepts well-formed UTF-8 only: no overlong forms, no surrogates
// (U+D800..U+DFFF), nothing above U+10FFFF.
std::expected<void, Utf8Error> validate_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// `bytes` with every maximal ill-formed subsequence replaced by U+FFFD (the
// replacement the Unicode standard recommends).
std::string to_valid_utf8(std::string_view bytes);

// `text` (valid UTF-8) without the white space at its end: every character
// with the Unicode White_Space property, ASCII and others (U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_end_whitespace(std::string_view text);
// The same at the start; ill-formed bytes end the white space.
std::string_view trim_start_whitespace(std::string_view text);
// Both ends.
std::string_view trim_whitespace(std::string_view text);

// `text` whole when it holds at most `max_bytes` bytes; else its longest
// start that ends on a character boundary and leaves room for "…" (3 bytes),
// followed by "…". `max_bytes` is at least 3.
std::string cut_with_ellipsis(std::string_view text, std::size_t max_bytes);

}  // namespace pelto::json
