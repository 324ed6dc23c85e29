/*
 * Checks the JSON text the writer produces: string escapes, integers up to 128 bits, and the
 * commas and colons between values. Writer calls chain and append directly to the caller's string,
 * which the tests compare afterwards without any closing or flushing call. The free functions
 * append_string and append_u128 append in the same way, so each table row needs a fresh string.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace pelto::json {
namespace {

std::string escaped(std::string_view text) {
  std::string out;
  append_string(out, text);
  return out;
}

TEST(WriterTest, EscapesStringsByteForByte) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"a\"b", R"("a\"b")"},
      {"a\\b", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x00\x01\x0b\x0e\x1a\x1f"sv, R"("\u0000\u0001\u000b\u000e\u001a\u001f")"},
      {"/ stays", R"("/ stays")"},
      {"\x7f", "\"\x7f\""},
      // A path with a quotation mark, a backslash, a tab and é (two UTF-8 bytes).
      {"/Users/a/\"q\\r\t\xc3\xa9", "\"/Users/a/\\\"q\\\\r\\t\xc3\xa9\""},
      {"\xe2\x80\xa8 \xf0\x9f\x98\x80", "\"\xe2\x80\xa8 \xf0\x9f\x98\x80\""},
      {"ends with escape\n", R"("ends with escape\n")"},
      // Longer than a word, with escapes at several offsets of one.
      {"0123456789\"abcdefgh\\ijklmnopq\x01rstuvwxyz\x1f",
       R"("0123456789\"abcdefgh\\ijklmnopq\u0001rstuvwxyz\u001f")"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.in), c.out) << c.out;
}

TEST(WriterTest, WritesIntegersAsPlainDigits) {
  const uint128 two_64 = uint128{1} << 64;
  struct Case {
    uint128 value;
    std::string_view digits;
  };
  // The product with 10^19 ends in nineteen zeros, so digits produced in blocks must be padded to
  // full width or zeros would vanish.
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {UINT64_MAX, "18446744073709551615"},
      {two_64, "18446744073709551616"},
      {two_64 * 10'000'000'000'000'000'000ULL, "184467440737095516160000000000000000000"},
      {kUint128Max, "340282366920938463463374607431768211455"},
      {(two_64 + 5) * 1'000, "18446744073709551621000"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_u128(out, c.value);
    EXPECT_EQ(out, c.digits);
  }

  std::string out;
  Writer w(out);
  // The smallest signed value has no positive counterpart in 64 bits, so it cannot simply be
  // negated before printing.
  w.begin_array()
      .u64(0)
      .u64(UINT64_MAX)
      .i64(-1)
      .i64(std::numeric_limits<std::int64_t>::min())
      .i64(std::numeric_limits<std::int64_t>::max())
      .end_array();
  EXPECT_EQ(out, "[0,18446744073709551615,-1,-9223372036854775808,9223372036854775807]");
}

TEST(WriterTest, PlacesCommasAndColonsCompactly) {
  std::string out;
  Writer w(out);
  // After a nested object or array ends, the outer level must still know that it has a member, or
  // the comma before list would be lost. The raw text is copied unchanged and takes its comma like
  // any other element.
  w.begin_object()
      .key("cmd")
      .string("update_settings")
      .key("patch")
      .begin_object()
      .key("tld")
      .string("test")
      .key("auto_start")
      .null()
      .key("mail_enabled")
      .boolean(false)
      .end_object()
      .key("list")
      .begin_array()
      .begin_array()
      .end_array()
      .begin_object()
      .end_object()
      .boolean(true)
      .raw(R"({"x":[1,2]})")
      .end_array()
      .key("n")
      .u128(uint128{1} << 64)
      .end_object();
  EXPECT_EQ(out, R"({"cmd":"update_settings","patch":{"tld":"test","auto_start":null,)"
                 R"("mail_enabled":false},"list":[[],{},true,{"x":[1,2]}],)"
                 R"("n":18446744073709551616})");
}

TEST(WriterTest, AppendsToExistingText) {
  std::string out = "prefix:";
  // The text already in the string must not count as an earlier element, so no comma precedes the
  // brace.
  Writer(out).begin_object().key("a\nb").u64(1).end_object();
  EXPECT_EQ(out, R"(prefix:{"a\nb":1})");
}

}  // namespace
}  // namespace pelto::json
