/*
 * Pins the phrases that name an offending value in a decoding error, the part after "invalid
 * type:" or "invalid value:". Floating point numbers are checked for the fewest digits that read
 * back to the same value, written without an exponent. The second test covers the other kinds,
 * above all how strings are quoted and escaped.
 */
#include "json/found.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace pelto::json {
namespace {

TEST(FoundTest, FloatingPointIsShortestRoundTrip) {
  struct Case {
    double value;
    // Owned text, because the long expectations are concatenated at run time.
    std::string text;
  };
  // 2^64 is 18446744073709551616, but 17 digits identify it, so zeros fill the rest. Whole numbers
  // keep `.0`, which sets them apart from integers.
  const Case cases[] = {
      {1.5, "floating point `1.5`"},
      {-0.0, "floating point `-0.0`"},
      {0.0, "floating point `0.0`"},
      {100.0, "floating point `100.0`"},
      {0.1, "floating point `0.1`"},
      {0.0001, "floating point `0.0001`"},
      {1e-5, "floating point `0.00001`"},
      {1e-6, "floating point `0.000001`"},
      {1.25e-7, "floating point `0.000000125`"},
      {1e15, "floating point `1000000000000000.0`"},
      {1e16, "floating point `10000000000000000.0`"},
      {18446744073709551616.0, "floating point `18446744073709552000.0`"},
      {123.456, "floating point `123.456`"},
      {1e300, "floating point `1" + std::string(300, '0') + ".0`"},
      {-2.5e-300, "floating point `-0." + std::string(299, '0') + "25`"},
      {std::numeric_limits<double>::infinity(), "floating point `inf`"},
  };
  for (const auto& c : cases) EXPECT_EQ(found::floating_point(c.value), c.text);
}

TEST(FoundTest, NamesValuesOfEachKind) {
  EXPECT_EQ(found::boolean(true), "boolean `true`");
  EXPECT_EQ(found::boolean(false), "boolean `false`");
  EXPECT_EQ(found::unsigned_integer(70000), "integer `70000`");
  EXPECT_EQ(found::signed_integer(-1), "integer `-1`");
  EXPECT_EQ(found::kNull, "null");
  EXPECT_EQ(found::kSequence, "sequence");
  EXPECT_EQ(found::kMap, "map");

  struct Case {
    std::string_view text;
    std::string_view named;
  };
  using namespace std::string_view_literals;
  // The `sv` suffix keeps the length of the text that starts with a NUL; a plain literal would
  // convert to an empty view.
  const Case strings[] = {
      {"abc", R"(string "abc")"},
      {"a\"b\\c", R"(string "a\"b\\c")"},
      {"\n\r\t", R"(string "\n\r\t")"},
      {"\0\x01\x1f\x7f"sv, R"(string "\0\u{1}\u{1f}\u{7f}")"},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "string \"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"a\xc2\x85z\xe2\x80\x8bz\xc2\xad", R"(string "a\u{85}z\u{200b}z\u{ad}")"},
      {"'single'", R"(string "'single'")"},
  };
  for (const auto& c : strings) EXPECT_EQ(found::string(c.text), c.named) << c.named;
}

}  // namespace
}  // namespace pelto::json
