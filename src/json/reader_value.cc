// Whole values of any kind: skipping (no depth limit, no recursion) and
// capturing the raw text of a value read as a decoder would read it.

#include "json/reader.h"

namespace pelto::json {

Result<void> Reader::skip_value() {
  // Open levels below the innermost one, one byte each ('[' or '{'); a million
  // nested levels cost a megabyte here and nothing on the call stack.
  std::string outer;
  char enclosing = 0;
  for (;;) {
    char frame = 0;
    switch (const int c = peek()) {
      case kEnd:
        return std::unexpected(error_at_peek(msg::kEofWhileParsingValue));
      case 'n':
      case 't':
      case 'f': {
        ++pos_;
        auto ident = parse_ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse");
        if (!ident) return ident;
        break;
      }
      case '-':
        ++pos_;
        [[fallthrough]];
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (auto number = skip_number(); !number) return number;
        break;
      case '"':
        ++pos_;
        if (auto text = skip_string(); !text) return text;
        break;
      case '[':
      case '{':
        if (enclosing != 0) outer.push_back(enclosing);
        enclosing = 0;
        ++pos_;
        frame = static_cast<char>(c);
        break;
      default:
        return std::unexpected(error_at_peek(msg::kExpectedValue));
    }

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
        break;
      }
      const bool closes = (c == ']' && frame == '[') || (c == '}' && frame == '{');
      if (!closes) {
        if (c == kEnd) {
          return std::unexpected(error_at_peek(frame == '[' ? msg::kEofWhileParsingList
                                                            : msg::kEofWhileParsingObject));
        }
        if (accept_comma) {
          return std::unexpected(error_at_peek(frame == '[' ? msg::kExpectedListCommaOrEnd
                                                            : msg::kExpectedObjectCommaOrEnd));
        }
        break;
      }
      ++pos_;
      if (outer.empty()) return {};
      frame = outer.back();
      outer.pop_back();
      accept_comma = true;
    }

    if (frame == '{') {
      const int c = peek();
      if (c != '"') {
        return std::unexpected(
            error_at_peek(c == kEnd ? msg::kEofWhileParsingObject : msg::kKeyMustBeAString));
      }
      ++pos_;
      if (auto key = skip_string(); !key) return key;
      if (auto sep = colon(); !sep) return sep;
    }
    enclosing = frame;
  }
}

Result<std::string_view> Reader::capture_value() {
  if (peek() == kEnd) return std::unexpected(error_at_peek(msg::kEofWhileParsingValue));
  const char* start = pos_;
  std::string open;  // '[' or '{' per level opened here
  bool first = false;
  for (;;) {
    switch (const int c = peek()) {
      case kEnd:
        return std::unexpected(error_at_peek(msg::kEofWhileParsingValue));
      case 'n':
      case 't':
      case 'f': {
        ++pos_;
        auto ident = parse_ident(c == 'n' ? "ull" : c == 't' ? "rue" : "alse");
        if (!ident) return std::unexpected(ident.error());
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
        const bool negative = c == '-';
        if (negative) ++pos_;
        if (auto number = parse_number(negative); !number) return std::unexpected(number.error());
        break;
      }
      case '"': {
        ++pos_;
        if (auto text = parse_string(); !text) return std::unexpected(text.error());
        break;
      }
      case '[':
      case '{':
        if (auto level = descend(); !level) return std::unexpected(level.error());
        open.push_back(static_cast<char>(c));
        first = true;
        break;
      default:
        return std::unexpected(error_at_peek(msg::kExpectedValue));
    }

    // Move to the next value, closing the levels that end here.
    for (;;) {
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
      first = false;
    }
  }
}

}  // namespace pelto::json
