// JSON numbers: classification for typed reads, the 128-bit digit run, and
// skipping.

#include <charconv>
#include <cmath>
#include <limits>

#include "json/found.h"
#include "json/reader.h"

namespace pelto::json {
namespace {

// Reads JSON numbers in three ways: classified as unsigned, signed or floating point, as a 128-bit
// digit run, or checked without computing a value. The typed integer reads go through
// read_unsigned(), which takes the classification from parse_number() and turns a wrong kind or
// range into a message. parse_number() builds integers digit by digit and hands over to
// parse_float() at a fraction, an exponent or a 64-bit overflow, passing the start of the digits
// so that the whole text is converted again. The sign is consumed beforehand and applied at the
// end.
bool is_digit(const char* p, const char* end) {
  return p != end && *p >= '0' && *p <= '9';
}

unsigned digit(char c) {
  return static_cast<unsigned>(c - '0');
}

// Whether `text`, a number too large or too small for a double (digits,
// fraction, exponent), is too large: its first non-zero digit stands for a
// power of ten of at least zero.
bool overflows(std::string_view text) {
  long first_nonzero = 0;
  bool found = false;
  long integer_digits = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++integer_digits) {
    if (!found && text[i] != '0') {
      found = true;
      first_nonzero = integer_digits;
    }
  }
  long position = 0;  // power of ten of the first non-zero digit, plus one
  // For "0012" there are four integer digits and the first non-zero one has index 2, so position
  // is 2, as 12 has two digits.
  if (found) position = integer_digits - first_nonzero;
  if (i < text.size() && text[i] == '.') {
    long fraction = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      --fraction;
      if (!found && text[i] != '0') {
        found = true;
        // In "0.001" the 1 is the third fraction digit, so fraction is -3 and position is -2.
        position = fraction + 1;
      }
    }
  }
  if (!found) return false;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // Further digits are dropped once the exponent has reached 1,000,000,000, so a long run of
      // them cannot keep growing it.
      if (exponent < 1'000'000'000L) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // "1e400" gives 1 + 400, which is too large; "0.001e-400" gives -2 - 400, which is too small.
  return position + exponent > 0;
}

}  // namespace

Result<Reader::Number> Reader::parse_number(bool negative) {
  if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingValue));
  const char* start = pos_;
  const char first = *pos_++;
  std::uint64_t significand = 0;
  if (first == '0') {
    if (is_digit(pos_, end_)) return std::unexpected(error_at_peek(texts::kInvalidNumber));
  } else if (first >= '1' && first <= '9') {
    significand = digit(first);
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    while (is_digit(pos_, end_)) {
      const unsigned d = digit(*pos_);
      // Tests before multiplying, so the product cannot wrap. With significand 1844674407370955161
      // a next digit 5 still fits and gives the 64-bit maximum, while a 6 makes the limit
      // 1844674407370955160 and takes the floating point path.
      if (significand > (kMax - d) / 10) {
        // Beyond 64 bits: the rest is read as floating point.
        while (is_digit(pos_, end_)) ++pos_;
        auto value = parse_float(start, negative);
        if (!value) return std::unexpected(value.error());
        return Number{.kind = Number::Kind::kFloat, .f = *value};
      }
      significand = significand * 10 + d;
      ++pos_;
    }
  } else {
    return std::unexpected(error_here(texts::kInvalidNumber));
  }
  // The spelling decides, not the value: 1.0 and 1e0 are floating point, so the integer reads
  // refuse them.
  if (pos_ != end_ && (*pos_ == '.' || *pos_ == 'e' || *pos_ == 'E')) {
    auto value = parse_float(start, negative);
    if (!value) return std::unexpected(value.error());
    return Number{.kind = Number::Kind::kFloat, .f = *value};
  }
  if (!negative) return Number{.kind = Number::Kind::kUnsigned, .u = significand};
  // The negative range reaches one further than the positive one, so a magnitude of 2^63 is still
  // a signed integer.
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
  if (significand == 0 || significand > kMinMagnitude) {
    // -0 and integers below the 64-bit range are floating point.
    return Number{.kind = Number::Kind::kFloat, .f = -static_cast<double>(significand)};
  }
  // The minimum is picked directly because its magnitude has no positive std::int64_t counterpart
  // to negate.
  const auto value = significand == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(significand);
  return Number{.kind = Number::Kind::kSigned, .i = value};
}

// At the '.', 'e' or 'E' after the integer digits (or at the end of them);
// `start` is the first digit.
Result<double> Reader::parse_float(const char* start, bool negative) {
  if (pos_ != end_ && *pos_ == '.') {
    ++pos_;
    // Checked by hand because std::from_chars would accept "1." as a number, which JSON does not
    // allow.
    if (!is_digit(pos_, end_)) {
      return std::unexpected(
          error_at_peek(pos_ == end_ ? texts::kEofWhileParsingValue : texts::kInvalidNumber));
    }
    while (is_digit(pos_, end_)) ++pos_;
  }
  if (pos_ != end_ && (*pos_ == 'e' || *pos_ == 'E')) {
    ++pos_;
    if (pos_ != end_ && (*pos_ == '+' || *pos_ == '-')) ++pos_;
    if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingValue));
    // The increment happens even when the test fails, so the error position counts the offending
    // byte.
    if (!is_digit(pos_++, end_)) return std::unexpected(error_here(texts::kInvalidNumber));
    while (is_digit(pos_, end_)) ++pos_;
  }
  double value = 0;
  const auto result = std::from_chars(start, pos_, value);
  // std::from_chars gives this same code for too large and too small and leaves `value`
  // unmodified, so the text itself has to tell the two apart.
  if (result.ec == std::errc::result_out_of_range) {
    if (overflows(std::string_view(start, static_cast<std::size_t>(pos_ - start))))
      return std::unexpected(error_here(texts::kNumberOutOfRange));
    // Too small is not an error: 1e-400 reads as 0, and -1e-400 as -0.0 through the return below.
    value = 0;
  } else if (std::isinf(value)) {
    return std::unexpected(error_here(texts::kNumberOutOfRange));
  }
  return negative ? -value : value;
}

Result<std::uint64_t> Reader::read_unsigned(std::uint64_t max, std::string_view expected) {
  const int c = peek();
  if (c == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
  const bool negative = c == '-';
  // Only a minus sign or a digit goes on to parse_number(); other bytes are named by
  // invalid_type(), which reads the token itself.
  if (!negative && (c < '0' || c > '9')) return std::unexpected(invalid_type(expected));
  if (negative) ++pos_;
  auto number = parse_number(negative);
  if (!number) return std::unexpected(number.error());
  switch (number->kind) {
    case Number::Kind::kUnsigned:
      // With a u16 limit of 65535, 70000 is an invalid value, and so is -1 through the signed
      // case, whereas 1.5 ends as an invalid type.
      if (number->u <= max) return number->u;
      return std::unexpected(
          error_here(texts::invalid_value(found::unsigned_integer(number->u), expected)));
    case Number::Kind::kSigned:
      return std::unexpected(
          error_here(texts::invalid_value(found::signed_integer(number->i), expected)));
    case Number::Kind::kFloat:
      break;
  }
  return std::unexpected(
      error_here(texts::invalid_type(found::floating_point(number->f), expected)));
}

Result<std::uint16_t> Reader::read_u16() {
  auto value = read_unsigned(std::numeric_limits<std::uint16_t>::max(), texts::kExpectedU16);
  if (!value) return std::unexpected(value.error());
  // Nothing is lost in the cast, as read_unsigned() has refused values above 65535.
  return static_cast<std::uint16_t>(*value);
}

Result<std::uint64_t> Reader::read_u64() {
  // The limit refuses nothing here: an integer beyond 64 bits arrives as floating point and fails
  // as an invalid type.
  return read_unsigned(std::numeric_limits<std::uint64_t>::max(), texts::kExpectedU64);
}

Result<std::uint64_t> Reader::read_usize() {
  return read_unsigned(std::numeric_limits<std::uint64_t>::max(), texts::kExpectedUsize);
}

Result<uint128> Reader::read_u128() {
  const int c = peek();
  if (c == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
  // The minus sign stays unconsumed, and the error points at it.
  if (c == '-') return std::unexpected(error_at_peek(texts::kNumberOutOfRange));
  const char first = *pos_++;
  if (first == '0') {
    if (is_digit(pos_, end_)) return std::unexpected(error_at_peek(texts::kInvalidNumber));
    return uint128{0};
  }
  if (first < '1' || first > '9') return std::unexpected(error_here(texts::kInvalidNumber));
  uint128 value = digit(first);
  bool out_of_range = false;
  for (; is_digit(pos_, end_); ++pos_) {
    const unsigned d = digit(*pos_);
    // Once set, the flag freezes `value` but the loop goes on, so the error is placed after the
    // last digit instead of where the overflow was noticed.
    if (value > (kUint128Max - d) / 10) out_of_range = true;
    if (!out_of_range) value = value * 10 + d;
  }
  if (out_of_range) return std::unexpected(error_here(texts::kNumberOutOfRange));
  return value;
}

// After a '-', or at the first digit.
Result<void> Reader::skip_number() {
  // The zero byte stands in for the end of input and matches neither digit branch, so a lone "-"
  // fails as an invalid number.
  const char first = pos_ == end_ ? '\0' : *pos_++;
  if (first == '0') {
    if (is_digit(pos_, end_)) return std::unexpected(error_at_peek(texts::kInvalidNumber));
  } else if (first >= '1' && first <= '9') {
    while (is_digit(pos_, end_)) ++pos_;
  } else {
    return std::unexpected(error_here(texts::kInvalidNumber));
  }
  if (pos_ != end_ && *pos_ == '.') {
    ++pos_;
    if (!is_digit(pos_, end_)) return std::unexpected(error_at_peek(texts::kInvalidNumber));
    while (is_digit(pos_, end_)) ++pos_;
  }
  if (pos_ != end_ && (*pos_ == 'e' || *pos_ == 'E')) {
    ++pos_;
    if (pos_ != end_ && (*pos_ == '+' || *pos_ == '-')) ++pos_;
    if (!is_digit(pos_, end_)) {
      // Counts the wrong byte in the column; at the end of input there is none to count.
      if (pos_ != end_) ++pos_;
      return std::unexpected(error_here(texts::kInvalidNumber));
    }
    while (is_digit(pos_, end_)) ++pos_;
  }
  // Size is not judged, so 1e999 passes here although parse_float() refuses it.
  return {};
}

}  // namespace pelto::json
