// Position tracking, white space, literals, naming of found values, and the
// object and array steps of the reader.

#include "json/reader.h"

#include <algorithm>

#include "json/found.h"

namespace pelto::json {

// Walks one cursor, pos_, over the input and reports failures as Error values whose position is
// worked out from that cursor. The member and closing steps start with peek(), which moves pos_
// past white space, so the next byte can then be tested or consumed directly. A decoder opens a
// container with descend(), asks next_key() or next_element() before each member, and closes it
// with end_object() or end_array(). Line and column come from a rescan starting at begin_ when an
// Error is built, so normal reading keeps no line count.
Error Reader::position_at(const char* at, std::string_view message) const {
  std::size_t line = 1;
  const char* line_start = begin_;
  for (const char* p = begin_; p != at; ++p) {
    if (*p == '\n') {
      ++line;
      line_start = p + 1;
    }
  }
  return Error(std::string(message), line, static_cast<std::size_t>(at - line_start));
}

Error Reader::error_here(std::string_view message) const {
  return position_at(pos_, message);
}

Error Reader::error_at_peek(std::string_view message) const {
  // pos_ + 1 must not pass end_, because the loop in position_at() stops only on reaching `at`
  // exactly.
  return position_at(pos_ == end_ ? end_ : pos_ + 1, message);
}

int Reader::peek() {
  for (; pos_ != end_; ++pos_) {
    const auto c = static_cast<unsigned char>(*pos_);
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
  }
  return kEnd;
}

Result<void> Reader::finish() {
  if (peek() != kEnd) return std::unexpected(error_at_peek(texts::kTrailingCharacters));
  return {};
}

Result<void> Reader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ == end_) return std::unexpected(error_here(texts::kEofWhileParsingValue));
    // The byte is consumed before it is compared, so the column counts the wrong one: "nux" fails
    // at column 3. What follows a complete word is not looked at; in "nullx" the x is left for the
    // next step.
    if (*pos_++ != expected) return std::unexpected(error_here(texts::kExpectedIdent));
  }
  return {};
}

Result<bool> Reader::take_null() {
  // The end of input also returns false here, so reporting it falls to whatever reads the value
  // next.
  if (peek() != 'n') return false;
  ++pos_;
  if (auto ident = parse_ident("ull"); !ident) return std::unexpected(ident.error());
  return true;
}

Result<bool> Reader::read_bool() {
  const int c = peek();
  if (c == 't' || c == 'f') {
    ++pos_;
    if (auto ident = parse_ident(c == 't' ? "rue" : "alse"); !ident)
      return std::unexpected(ident.error());
    return c == 't';
  }
  if (c == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
  return std::unexpected(invalid_type(texts::kExpectedBoolean));
}

Error Reader::invalid_type(std::string_view expected) {
  std::string what;
  switch (peek()) {
    case 'n':
      ++pos_;
      if (auto ident = parse_ident("ull"); !ident) return ident.error();
      what = found::kNull;
      break;
    case 't':
    case 'f': {
      const bool value = *pos_++ == 't';
      if (auto ident = parse_ident(value ? "rue" : "alse"); !ident) return ident.error();
      what = found::boolean(value);
      break;
    }
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      const bool negative = *pos_ == '-';
      if (negative) ++pos_;
      // The sign must be consumed first, since parse_number() expects to stand on the first digit
      // and takes the sign as an argument.
      auto number = parse_number(negative);
      if (!number) return number.error();
      switch (number->kind) {
        case Number::Kind::kUnsigned:
          what = found::unsigned_integer(number->u);
          break;
        case Number::Kind::kSigned:
          what = found::signed_integer(number->i);
          break;
        case Number::Kind::kFloat:
          what = found::floating_point(number->f);
          break;
      }
      break;
    }
    case '"': {
      ++pos_;
      auto text = parse_string();
      if (!text) return text.error();
      what = found::string(*text);
      break;
    }
    case '[':
      what = found::kSequence;
      break;
    case '{':
      what = found::kMap;
      break;
    default:
      return error_at_peek(texts::kExpectedValue);
  }
  return error_here(texts::invalid_type(what, expected));
}

Result<void> Reader::descend() {
  // Tested before anything moves, so on failure pos_ still stands on the bracket and depth_ is
  // unchanged.
  if (depth_ >= kMaxDepth) return std::unexpected(error_at_peek(texts::kRecursionLimitExceeded));
  ++depth_;
  ++pos_;
  return {};
}

Result<std::optional<std::string_view>> Reader::next_key(bool& first) {
  int c = peek();
  if (c == '}') return std::nullopt;
  // A comma before the first member is not consumed here; it falls through to the switch, so "{,"
  // fails as a key that is not a string.
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
  } else if (c == kEnd) {
    return std::unexpected(error_at_peek(texts::kEofWhileParsingObject));
  } else if (!first) {
    return std::unexpected(error_at_peek(texts::kExpectedObjectCommaOrEnd));
  }
  first = false;
  switch (c) {
    case '"': {
      ++pos_;
      auto key = parse_string();
      if (!key) return std::unexpected(key.error());
      return *key;
    }
    // Reached only after a comma, because a '}' without one has already returned nullopt above.
    case '}':
      return std::unexpected(error_at_peek(texts::kTrailingComma));
    case kEnd:
      return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
    default:
      return std::unexpected(error_at_peek(texts::kKeyMustBeAString));
  }
}

Result<void> Reader::colon() {
  const int c = peek();
  if (c == ':') {
    ++pos_;
    return {};
  }
  return std::unexpected(
      error_at_peek(c == kEnd ? texts::kEofWhileParsingObject : texts::kExpectedColon));
}

Result<void> Reader::end_object() {
  switch (peek()) {
    case '}':
      ++pos_;
      return {};
    case ',':
      return std::unexpected(error_at_peek(texts::kTrailingComma));
    case kEnd:
      return std::unexpected(error_at_peek(texts::kEofWhileParsingObject));
    default:
      return std::unexpected(error_at_peek(texts::kTrailingCharacters));
  }
}

Result<bool> Reader::next_element(bool& first) {
  int c = peek();
  if (c == ']') return false;
  // With `first` still true a comma is left in place and the call returns true, so for "[,1]" the
  // element's own read meets the comma.
  if (c == ',' && !first) {
    ++pos_;
    c = peek();
  } else if (c == kEnd) {
    return std::unexpected(error_at_peek(texts::kEofWhileParsingList));
  } else if (!first) {
    return std::unexpected(error_at_peek(texts::kExpectedListCommaOrEnd));
  }
  first = false;
  if (c == ']') return std::unexpected(error_at_peek(texts::kTrailingComma));
  if (c == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
  return true;
}

Result<void> Reader::end_array() {
  switch (peek()) {
    case ']':
      ++pos_;
      return {};
    case ',':
      ++pos_;
      // This peek() also moves pos_ past white space, so the error points at the byte after the
      // comma rather than at the comma.
      return std::unexpected(
          error_at_peek(peek() == ']' ? texts::kTrailingComma : texts::kTrailingCharacters));
    case kEnd:
      return std::unexpected(error_at_peek(texts::kEofWhileParsingList));
    default:
      return std::unexpected(error_at_peek(texts::kTrailingCharacters));
  }
}

// A closing '}' is consumed if it comes next, putting the message after it. Otherwise just white
// space is skipped: for a duplicate key the ':' is still ahead, so the message lands right before
// it.
Error Reader::fail_object(std::string_view message) {
  (void)end_object();
  return error_here(message);
}

Error Reader::fail_array(std::string_view message) {
  (void)end_array();
  return error_here(message);
}

}  // namespace pelto::json
