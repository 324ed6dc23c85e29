// Syntax messages and their positions, for values read as a decoder reads them
// (capture_value) and for values skipped as unknown members (skip_value).

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/reader.h"

namespace pelto::json {
namespace {

// Shared by both tables, so the outcomes of capturing and skipping the same input can be set side
// by side.
struct Case {
  std::string_view input;
  std::string_view outcome;  // "ok" or the error with its position
};

// Runs `finish` after the value, so text left behind it is an error. A value error takes
// precedence over trailing text.
std::string capture(std::string_view input) {
  Reader r(input);
  auto value = r.capture_value();
  if (!value) return value.error().to_string();
  if (auto end = r.finish(); !end) return end.error().to_string();
  return "ok";
}

// Same steps as `capture` but through `skip_value`, whose checks and positions differ in places.
std::string skip(std::string_view input) {
  Reader r(input);
  if (auto value = r.skip_value(); !value) return value.error().to_string();
  if (auto end = r.finish(); !end) return end.error().to_string();
  return "ok";
}

TEST(ReaderSyntaxTest, DecodedValuesReportMessageAndPosition) {
  const Case cases[] = {
      {R"( {"a":[1,-2.5e3,true,false,null,"x\n"],"b":{}} )", "ok"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[1}", "expected `,` or `]` at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[,1]", "expected value at line 1 column 2"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":})", "expected value at line 1 column 6"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul1", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"("\)", "EOF while parsing a string at line 1 column 2"},
      {R"("a\qb")", "invalid escape at line 1 column 4"},
      {R"("a\u12")", "EOF while parsing a string at line 1 column 7"},
      {R"("\u12x4")", "invalid escape at line 1 column 6"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\uD800)", "EOF while parsing a string at line 1 column 7"},
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"[-]", "invalid number at line 1 column 3"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-123456789012345678901234567890e300", "number out of range at line 1 column 35"},
      {"1e-400", "ok"},
      {"1 2", "trailing characters at line 1 column 3"},
      {R"({"a":1}x)", "trailing characters at line 1 column 8"},
      {"[1,\n2 x]", "expected `,` or `]` at line 2 column 3"},
      {"\"\xc3\xa9\" x", "trailing characters at line 1 column 6"},
  };
  // The input is streamed to identify the failing row, since different rows can share a message.
  for (const auto& c : cases) EXPECT_EQ(capture(c.input), c.outcome) << c.input;
}

TEST(ReaderSyntaxTest, SkippedValuesReportMessageAndPosition) {
  const Case cases[] = {
      {R"( {"a":[1,-2.5e3,true,false,null,"x\n\u00e9"],"b":{"c":[[],{}]}} )", "ok"},
      {"1e400", "ok"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[}", "expected value at line 1 column 2"},
      {"[1,]", "expected value at line 1 column 4"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {R"({"a":1 "b")", "expected `,` or `}` at line 1 column 8"},
      {R"({"a":1,})", "key must be a string at line 1 column 8"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"falsy", "expected ident at line 1 column 5"},
      {"-", "invalid number at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "invalid number at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "invalid number at line 1 column 2"},
      {"1e-x", "invalid number at line 1 column 4"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"("a\x")", "invalid escape at line 1 column 4"},
      {R"("\uDC00")", "ok"},
      {R"("\u12")", "EOF while parsing a string at line 1 column 6"},
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
      {"[1] 2", "trailing characters at line 1 column 5"},
  };
  // When a message changes in one table, look up the same input in the other: `[1 2]` must agree
  // in both, `[1,]` must not.
  for (const auto& c : cases) EXPECT_EQ(skip(c.input), c.outcome) << c.input;
}

// Checks the state a capture leaves behind, which a decoder depends on to carry on with the next
// member.
TEST(ReaderSyntaxTest, CaptureReturnsTheRawValueAndLeavesTheRest) {
  Reader r(R"(  {"a": [1, "x"]} , 7)");
  auto value = r.capture_value();
  ASSERT_TRUE(value.has_value());
  // The blanks before the value are dropped, while those inside it are kept as written.
  EXPECT_EQ(*value, R"({"a": [1, "x"]})");
  // The object and the array inside it each raised the depth; both levels must be given back, or
  // later values would reach the limit too early.
  EXPECT_EQ(r.depth(), 0);
  // `peek` passes over the blank and shows the comma, so the capture stopped at the closing brace
  // and consumed nothing that follows.
  EXPECT_EQ(r.peek(), ',');
}

}  // namespace
}  // namespace pelto::json
