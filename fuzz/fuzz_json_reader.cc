// Arbitrary bytes through the UTF-8 check and the JSON reader: skipping,
// capturing, and a walk that reads every value with a typed read. Besides
// "no crash", checks that
//   - a value that captures also skips, ending at the same byte;
//   - every decoded string survives the writer and a second read unchanged;
//   - positions stay inside the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/utf8.h"
#include "json/writer.h"

namespace {

using pelto::json::Error;
using pelto::json::Reader;

// Calls abort instead of using assert, which would vanish in a build with NDEBUG; the fuzzer
// reports the abort as a crash.
void check(bool condition) {
  if (!condition) std::abort();
}

void check_position(const Error& error, std::string_view input) {
  check(error.line() >= 1);
  check(error.column() <= input.size());
  check(!error.message().empty());
}

// The encoded text must hold no raw newline, because a message is one line. The closing finish()
// makes sure that the string read back was all that the writer produced.
void check_string_round_trip(std::string_view text) {
  std::string encoded;
  pelto::json::append_string(encoded, text);
  check(encoded.find('\n') == std::string::npos);
  Reader again(encoded);
  auto decoded = again.read_string();
  check(decoded.has_value() && *decoded == text);
  check(again.finish().has_value());
}

// Reads one value and everything nested in it with typed reads; stops at the
// first error.
void walk(std::string_view input) {
  Reader r(input);
  struct Frame {
    char open;
    bool first;
  };
  // Open containers are kept here instead of in recursive calls, so deep nesting in the input does
  // not use up the call stack of the walk.
  std::vector<Frame> frames;
  for (;;) {
    const int c = r.peek();
    bool ok = true;
    if (c == '{' || c == '[') {
      auto level = r.descend();
      if (!level) return check_position(level.error(), input);
      frames.push_back({static_cast<char>(c), true});
    } else if (c == '"') {
      auto text = r.read_string();
      if (!text) return check_position(text.error(), input);
      check_string_round_trip(std::string(*text));
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // The offset picks the integer type, which varies the reads yet keeps a given input
      // reproducible: a number at offset 4 is read as u16, one at offset 5 as u64. A number that
      // does not fit its type just ends the walk.
      switch (r.offset() % 4) {
        case 0:
          ok = r.read_u16().has_value();
          break;
        case 1:
          ok = r.read_u64().has_value();
          break;
        case 2:
          ok = r.read_usize().has_value();
          break;
        default:
          ok = r.read_u128().has_value();
          break;
      }
      if (!ok) return;
    } else if (c == 't' || c == 'f') {
      if (!r.read_bool()) return;
    } else if (c == 'n') {
      if (!r.take_null()) return;
    } else {
      return check_position(r.invalid_type("a value"), input);
    }

    // Runs after a value or an opening bracket and finds what comes next. In [[2]] the 2 is
    // followed by no further element, so the inner array closes, then the outer one, and the empty
    // stack leads to finish(). An empty container closes here at once, without going back to
    // peek().
    for (;;) {
      if (frames.empty()) {
        if (auto end = r.finish(); !end) check_position(end.error(), input);
        return;
      }
      Frame& top = frames.back();
      if (top.open == '[') {
        auto more = r.next_element(top.first);
        if (!more) return check_position(more.error(), input);
        if (*more) break;
        r.ascend();
        if (auto end = r.end_array(); !end) return check_position(end.error(), input);
      } else {
        auto key = r.next_key(top.first);
        if (!key) return check_position(key.error(), input);
        if (*key) {
          check_string_round_trip(std::string(**key));
          if (**key == "x") {
            // Exercise the decoder-side failure path as a record decoder would.
            check_position(r.fail_object("duplicate field `x`"), input);
            return;
          }
          if (auto sep = r.colon(); !sep) return check_position(sep.error(), input);
          // Skips some members whole, so that skip_value also runs in the middle of an object,
          // between typed reads. The continue goes on to the next key, whereas the break below
          // leads to the typed read of this member's value.
          if (r.offset() % 3 == 0) {
            if (auto skipped = r.skip_value(); !skipped)
              return check_position(skipped.error(), input);
            continue;
          }
          break;
        }
        r.ascend();
        if (auto end = r.end_object(); !end) return check_position(end.error(), input);
      }
      frames.pop_back();
      // The container just closed was itself an element of its parent, so whatever follows in the
      // parent is no longer the first.
      if (!frames.empty()) frames.back().first = false;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto valid = pelto::json::validate_utf8(bytes);
  if (!valid) {
    check(valid.error().valid_up_to < size);
    check(valid.error().error_len <= 3);
    check(pelto::json::validate_utf8(bytes.substr(0, valid.error().valid_up_to)).has_value());
    (void)valid.error().to_string();
  }
  // Input with a bad byte is still used up to that byte, so the reader gets valid UTF-8 in either
  // case.
  const std::string_view text = valid ? bytes : bytes.substr(0, valid.error().valid_up_to);
  const std::string_view line = pelto::json::trim_end_whitespace(text);
  check(text.substr(0, line.size()) == line);

  Reader skipper(line);
  auto skipped = skipper.skip_value();
  if (!skipped) check_position(skipped.error(), line);

  Reader capturer(line);
  auto captured = capturer.capture_value();
  if (captured) {
    // Only this direction is checked: a skip may succeed where a capture fails. Neither read calls
    // finish(), so bytes after the first value are no error here; walk() does look at them.
    check(skipped.has_value());
    check(capturer.offset() == skipper.offset());
    check(capturer.depth() == 0);
  } else {
    check_position(captured.error(), line);
  }

  walk(line);
  return 0;
}
