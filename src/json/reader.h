#pragma once

// Strict JSON pull reader over one byte span, the base of the typed decoders.
//
// The input must be valid UTF-8 (callers validate it first; see json/utf8.h).
// White space between tokens is space, tab, line feed and carriage return only.
//
// Errors are values carrying the line and column where they were detected. Two
// kinds of position exist:
//   error_here()    - after the bytes consumed so far (the column counts the
//                     consumed bytes of the current line);
//   error_at_peek() - at the next byte, as if it had been consumed too (at the
//                     end of the input: the end).
// Every reader method documents which one its failures use; decoders built on
// top pick the same for their own messages.
//
// Nesting: values that a decoder reads as objects or arrays go one level down
// with descend() and up again with ascend(); at most kMaxDepth levels may be
// open, the 128th fails with "recursion limit exceeded". skip_value() has no
// depth limit and uses no recursion.
//
// A record decoder in the object form looks like this:
//
//   int c = r.peek();
//   if (c == Reader::kEnd) return std::unexpected(r.error_at_peek(texts::kEofWhileParsingValue));
//   if (c != '{') return std::unexpected(r.invalid_type("struct X"));
//   if (auto d = r.descend(); !d) return std::unexpected(d.error());
//   bool first = true;
//   for (;;) {
//     auto key = r.next_key(first);            // nullopt at '}'
//     if (!key) return std::unexpected(key.error());
//     if (!*key) break;
//     if (already_seen(**key)) return std::unexpected(r.fail_object(texts::duplicate_field(…)));
//     if (auto k = r.colon(); !k) return std::unexpected(k.error());
//     … read the value with read_string(), read_u64(), a nested decoder, or skip_value() …
//   }
//   r.ascend();
//   if (missing) return std::unexpected(r.fail_object(texts::missing_field(…)));
//   if (auto e = r.end_object(); !e) return std::unexpected(e.error());

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"
#include "json/texts.h"
#include "json/uint128.h"

namespace pelto::json {

class Reader {
 public:
  // peek() at the end of the input.
  static constexpr int kEnd = -1;
  // Object and array levels a decoder may open.
  static constexpr int kMaxDepth = 127;

  explicit Reader(std::string_view input)
      : begin_(input.data()), pos_(input.data()), end_(input.data() + input.size()) {}

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // ---- Position and errors -------------------------------------------------

  // Bytes consumed so far.
  std::size_t offset() const noexcept { return static_cast<std::size_t>(pos_ - begin_); }
  // `message` at the position after the consumed bytes.
  Error error_here(std::string_view message) const;
  // `message` at the position of the next byte (1-based), or at the end.
  Error error_at_peek(std::string_view message) const;

  // ---- White space and single bytes ------------------------------------------

  // Skips white space and returns the next byte (0..255) without consuming it,
  // or kEnd.
  int peek();
  // Consumes the byte that peek() returned. Not at the end.
  void advance() noexcept { ++pos_; }
  // After the top-level value: only white space may remain, else
  // "trailing characters" (at peek).
  Result<void> finish();

  // ---- Typed values ----------------------------------------------------------
  // Each skips white space first. At the end of the input they fail with
  // "EOF while parsing a value" (at peek); a value of another type fails as
  // invalid_type() describes.

  // JSON string, every escape decoded. The view is valid until the next call
  // on this reader. Otherwise "invalid type: {found}, expected a string".
  Result<std::string_view> read_string();
  // true or false. Otherwise "invalid type: {found}, expected a boolean".
  Result<bool> read_bool();
  // JSON integers in range. An integer out of range (negatives included) fails
  // with "invalid value: integer `{}`, expected u16" (u64, usize); a fraction,
  // an exponent, -0 or an integer beyond 64 bits with "invalid type: floating
  // point `{}`, expected u16" (u64, usize); both after the number.
  Result<std::uint16_t> read_u16();
  Result<std::uint64_t> read_u64();
  Result<std::uint64_t> read_usize();
  // A run of decimal digits, 0 to 2^128-1. "-" fails with "number out of
  // range" (at peek); a digit after a leading zero with "invalid number" (at
  // peek); a value above 2^128-1 with "number out of range" (after the
  // digits); any other byte with "invalid number" (after that byte). A
  // fraction or exponent is left for the next token.
  Result<uint128> read_u128();
  // For optional values: consumes `null` and returns true, or returns false
  // and leaves the value for the caller. A token starting with `n` that is
  // not `null` fails with "expected ident" (after the wrong byte) or "EOF
  // while parsing a value".
  Result<bool> take_null();

  // Reads the next value far enough to name it and returns
  // "invalid type: {found}, expected {expected}" at the position after what
  // was read: null, boolean `true`, integer `5`, floating point `1.5`,
  // string "abc" (whole token read), sequence, map (nothing consumed). A
  // syntax error met while reading the token is returned instead; a byte that
  // starts no value gives "expected value" (at peek).
  Error invalid_type(std::string_view expected);

  // ---- Objects and arrays ----------------------------------------------------

  // Consumes the '{' or '[' that peek() returned and goes one level down;
  // fails with "recursion limit exceeded" (at peek) beyond kMaxDepth levels.
  Result<void> descend();
  // Goes one level up again.
  void ascend() noexcept { --depth_; }
  // Levels currently open.
  int depth() const noexcept { return depth_; }

  // Inside an object: the next member's key, or nullopt when '}' comes next
  // (left unconsumed for end_object()). `first` must be true before the first
  // member; the reader clears it. Failures (all at peek): "expected `,` or
  // `}`", "EOF while parsing an object", "trailing comma", "key must be a
  // string", "EOF while parsing a value", and the string's own errors. The
  // view is valid until the next call on this reader.
  Result<std::optional<std::string_view>> next_key(bool& first);
  // The ':' after a key: "expected `:`" or "EOF while parsing an object" (at
  // peek).
  Result<void> colon();
  // Consumes the closing '}': a ',' gives "trailing comma", another byte
  // "trailing characters", the end "EOF while parsing an object" (at peek).
  Result<void> end_object();

  // Inside an array: true when another element follows (its first byte comes
  // next), false when ']' comes next (left for end_array()). Failures (at
  // peek): "expected `,` or `]`", "EOF while parsing a list", "trailing
  // comma", "EOF while parsing a value".
  Result<bool> next_element(bool& first);
  // Consumes the closing ']'. A ',' is consumed and followed by "trailing
  // comma" when ']' comes next, else "trailing characters"; another byte gives
  // "trailing characters"; the end "EOF while parsing a list" (at peek).
  Result<void> end_array();

  // For a decoder's own failure inside an object or array (missing field,
  // duplicate field, invalid length): runs end_object() / end_array(), ignores
  // its outcome, and returns `message` at the position reached.
  Error fail_object(std::string_view message);
  Error fail_array(std::string_view message);

  // ---- Whole values ----------------------------------------------------------

  // Skips one value of any kind and size. No depth limit, no recursion.
  Result<void> skip_value();
  // Reads one value of any kind as a decoder would (nesting counts against
  // kMaxDepth, trailing commas are refused) and returns its raw text, for
  // decoders that collect members before decoding them. The view points into
  // the input.
  Result<std::string_view> capture_value();

 private:
  // A JSON number as classified for typed reads: non-negative integers that fit
  // 64 bits are unsigned, negative ones that fit are signed; fractions,
  // exponents, -0 and integers beyond 64 bits are floating point.
  struct Number {
    enum class Kind : std::uint8_t { kUnsigned, kSigned, kFloat };
    Kind kind = Kind::kUnsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
  };

  Result<std::string_view> parse_string();  // after the opening quote
  Result<void> skip_string();               // after the opening quote
  Result<void> parse_escape();
  Result<void> parse_unicode_escape();
  Result<std::uint16_t> decode_hex_escape();
  Result<void> parse_ident(std::string_view rest);
  Result<Number> parse_number(bool negative);  // after a '-', or at the first digit
  Result<double> parse_float(const char* start, bool negative);
  Result<void> skip_number();
  // Steps over the literal, number or string that starts with the byte `c`
  // at the current position: only checked (skip_value), or read in full as a
  // decoder reads it (capture_value). False, with nothing consumed, when `c`
  // starts none of them.
  enum class Scalar : std::uint8_t { kCheck, kRead };
  Result<bool> step_over_scalar(int c, Scalar how);
  Result<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expected);
  Error position_at(const char* at, std::string_view message) const;

  const char* begin_;
  const char* pos_;
  const char* end_;
  int depth_ = 0;
  std::string scratch_;
};

}  // namespace pelto::json
