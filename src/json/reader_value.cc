// Whole values of any kind: skipping (no depth limit, no recursion) and
// capturing the raw text of a value read as a decoder would read it.

#include "json/reader.h"

namespace pelto::json {

// Walks one JSON value of any kind in a loop, keeping the open levels in a string of '[' and '{'.
// skip_value works through brackets, commas and keys itself, while capture_value moves between
// values with next_element and next_key and returns the text it passed. Both hand scalars to
// step_over_scalar, which parses or merely skips strings and numbers as `how` says. It expects `c`
// to be the byte at pos_, not yet consumed, and returns false with pos_ unmoved when `c` starts no
// scalar, so the caller reports the error.
Result<bool> Reader::step_over_scalar(int c, Scalar how) {
  const bool read = how == Scalar::kRead;
  if (c == 'n' || c == 't' || c == 'f') {
    ++pos_;
    if (auto ident = parse_ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse"); !ident) {
      return std::unexpected(ident.error());
    }
  } else if (c == '"') {
    ++pos_;
    if (read) {
      if (auto text = parse_string(); !text) return std::unexpected(text.error());
    } else if (auto text = skip_string(); !text) {
      return std::unexpected(text.error());
    }
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    const bool negative = c == '-';
    if (negative) ++pos_;
    if (read) {
      if (auto number = parse_number(negative); !number) return std::unexpected(number.error());
    } else if (auto number = skip_number(); !number) {
      return std::unexpected(number.error());
    }
  } else {
    return false;
  }
  return true;
}

Result<void> Reader::skip_value() {
  // Open levels below the innermost one, one byte each ('[' or '{'); a million
  // nested levels cost a megabyte here and nothing on the call stack.
  std::string outer;
  // The innermost open level while a value is awaited, or 0 before the first one. Keeping it out
  // of `outer` means a flat array never touches the string.
  char enclosing = 0;
  for (;;) {
    char frame = 0;
    const int lead = peek();
    if (lead == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
    if (lead == '[' || lead == '{') {
      if (enclosing != 0) outer.push_back(enclosing);
      enclosing = 0;
      ++pos_;
      frame = static_cast<char>(lead);
    } else if (auto scalar = step_over_scalar(lead, Scalar::kCheck); !scalar) {
      return std::unexpected(scalar.error());
    } else if (!*scalar) {
      return std::unexpected(error_at_peek(texts::kExpectedValue));
    }

    // False just after an opening bracket, where a comma is not allowed but a close is, as in
    // `[]`; true once a value is complete.
    bool accept_comma = false;
    if (frame == 0) {
      accept_comma = true;
      if (enclosing != 0) {
        frame = enclosing;
        enclosing = 0;
      } else if (!outer.empty()) {
        frame = outer.back();
        outer.pop_back();
      } else {
        return {};
      }
    }

    // Close every level that ends here; stop before the next value.
    for (;;) {
      const int c = peek();
      if (c == ',' && accept_comma) {
        ++pos_;
        // The bracket test is not repeated after a comma, so `[1,]` fails at the next value with
        // kExpectedValue and `{"a":1,}` fails below with kKeyMustBeAString.
        break;
      }
      const bool closes = (c == ']' && frame == '[') || (c == '}' && frame == '{');
      if (!closes) {
        if (c == kEnd) {
          return std::unexpected(error_at_peek(frame == '[' ? texts::kEofWhileParsingList
                                                            : texts::kEofWhileParsingObject));
        }
        if (accept_comma) {
          return std::unexpected(error_at_peek(frame == '[' ? texts::kExpectedListCommaOrEnd
                                                            : texts::kExpectedObjectCommaOrEnd));
        }
        break;
      }
      ++pos_;
      // Here `frame` was the innermost open level and `outer` holds all those around it, so an
      // empty `outer` means the whole value has ended. In `[{"a":2}]` the '}' brings '[' back from
      // `outer`, and the ']' then returns.
      if (outer.empty()) return {};
      frame = outer.back();
      outer.pop_back();
      accept_comma = true;
    }

    if (frame == '{') {
      const int c = peek();
      if (c != '"') {
        return std::unexpected(
            error_at_peek(c == kEnd ? texts::kEofWhileParsingObject : texts::kKeyMustBeAString));
      }
      ++pos_;
      if (auto key = skip_string(); !key) return key;
      if (auto sep = colon(); !sep) return sep;
    }
    enclosing = frame;
  }
}

Result<std::string_view> Reader::capture_value() {
  if (peek() == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
  // Taken after peek() and before anything of the value is consumed, so the captured text begins
  // at its first byte.
  const char* start = pos_;
  std::string open;  // '[' or '{' per level opened here
  bool first = false;
  for (;;) {
    const int lead = peek();
    if (lead == kEnd) return std::unexpected(error_at_peek(texts::kEofWhileParsingValue));
    if (lead == '[' || lead == '{') {
      // Each level entered with descend() is matched by one ascend() when it closes.
      if (auto level = descend(); !level) return std::unexpected(level.error());
      open.push_back(static_cast<char>(lead));
      first = true;
    } else if (auto scalar = step_over_scalar(lead, Scalar::kRead); !scalar) {
      return std::unexpected(scalar.error());
    } else if (!*scalar) {
      return std::unexpected(error_at_peek(texts::kExpectedValue));
    }

    // Move to the next value, closing the levels that end here.
    for (;;) {
      // The view points into the reader's own input, white space inside the value included, so it
      // lives no longer than that input.
      if (open.empty()) return std::string_view(start, static_cast<std::size_t>(pos_ - start));
      if (open.back() == '[') {
        auto more = next_element(first);
        if (!more) return std::unexpected(more.error());
        if (*more) break;
        ascend();
        if (auto end = end_array(); !end) return std::unexpected(end.error());
      } else {
        auto key = next_key(first);
        if (!key) return std::unexpected(key.error());
        if (*key) {
          if (auto sep = colon(); !sep) return std::unexpected(sep.error());
          break;
        }
        ascend();
        if (auto end = end_object(); !end) return std::unexpected(end.error());
      }
      open.pop_back();
      // The level just closed was itself a value of the level around it, so that one is past its
      // first.
      first = false;
    }
  }
}

}  // namespace pelto::json
