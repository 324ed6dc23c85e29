#include "os/unicode_text.h"

#include <gtest/gtest.h>

namespace pelto::os {
namespace {

TEST(UnicodeTextTest, TrimsUnicodeWhiteSpace) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"  a b \t\r\n", "a b"},
      {"\xc2\x85\xc2\xa0x\xe3\x80\x80\xe2\x80\xa8", "x"},  // NEL, NBSP, ideographic space, LS
      {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},  // zero-width space is not white
      {"\x0b\x0c", ""},
      {"", ""},
      {"\xe2\x80\x83", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_whitespace(c.in), c.out) << c.in;
}

TEST(UnicodeTextTest, ValidatesAndReplacesIllFormedSequences) {
  struct Case {
    std::string_view in;
    bool valid;
    std::string_view lossy;
  };
  const Case cases[] = {
      {"plain \xc3\xa9 \xf0\x9f\x98\x80", true, "plain \xc3\xa9 \xf0\x9f\x98\x80"},
      {"a\xffz", false, "a\xef\xbf\xbdz"},
      {"\xe1\x80z", false, "\xef\xbf\xbdz"},  // truncated: one replacement
      {"\xe0\x80\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // overlong
      {"\xed\xa0\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf4\x90\x80\x80", false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"end\xf0\x9f\x98", false, "end\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_EQ(utf8_lossy(c.in), c.lossy) << c.in;
  }
}

TEST(UnicodeTextTest, SplitsLines) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("a\r\nb\n\nc"), (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a"}));
  EXPECT_EQ(split_lines("a\rb\r"), (Lines{"a\rb\r"}));
  EXPECT_EQ(split_lines(""), Lines{});
}

}  // namespace
}  // namespace pelto::os
