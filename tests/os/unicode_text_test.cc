/*
 * Pins line splitting: a line ends at LF or CRLF, a lone CR stays in its line, and a final line
 * break adds no empty line.
 */
#include "os/unicode_text.h"

#include <gtest/gtest.h>

namespace pelto::os {
namespace {

TEST(UnicodeTextTest, SplitsLines) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("a\r\nb\n\nc"), (Lines{"a", "b", "", "c"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a"}));
  EXPECT_EQ(split_lines("a\rb\r"), (Lines{"a\rb\r"}));
  EXPECT_EQ(split_lines(""), Lines{});
}

}  // namespace
}  // namespace pelto::os
