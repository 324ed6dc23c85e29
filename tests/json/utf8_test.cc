/*
 * Runs tables of byte strings through UTF-8 validation, repair, white space trimming and cutting
 * to a byte limit. Validation describes the first fault by index and length, while repair replaces
 * the faults and goes on; one test ties them together by requiring that a text is valid exactly
 * when repair leaves it unchanged. Trimming and cutting are also given ill-formed bytes, which
 * they must handle without an error. The tests share no state, and the last two stand outside the
 * namespace, so they qualify the functions or import them.
 */
#include "json/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pelto::json {
namespace {

// Reduces the result to ok or the error text, so one table covers both.
std::string validation(std::string_view bytes) {
  auto result = validate_utf8(bytes);
  return result ? "ok" : result.error().to_string();
}

TEST(Utf8Test, ReportsTheFirstFaultLikeTheStandardValidator) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view bytes;
    std::string_view outcome;
  };
  // The length in an error counts the bytes that still formed a proper start: in E2 82 41 the
  // first two do, so it is 2. Incomplete means the input ended while the character could still
  // have become valid. E0 80 also ends early but is invalid, because E0 must be followed by A0 to
  // BF. In the same way ED allows 80 to 9F, F0 allows 90 to BF, and F4 allows 80 to 8F.
  const Case cases[] = {
      {"", "ok"},
      {"plain ascii, longer than one word", "ok"},
      {"\0\x7f"sv, "ok"},
      {"\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", "ok"},
      {"{\"ok\":true}\xff", "invalid utf-8 sequence of 1 bytes from index 11"},
      {"abcdefg\x80", "invalid utf-8 sequence of 1 bytes from index 7"},
      {"\xc0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong NUL
      {"\xc1\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},      // overlong
      {"\xe0\x9f\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
      {"\xf0\x8f\xbf\xbf", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"a\xed\xa0\x80", "invalid utf-8 sequence of 1 bytes from index 1"},     // U+D800
      {"\xed\x9f\xbf", "ok"},                                                  // U+D7FF
      {"\xf4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // > U+10FFFF
      {"\xf5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xc2\x41", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xe2\x82\x41", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"xy\xf0\x9f\x98\x41", "invalid utf-8 sequence of 3 bytes from index 2"},
      {"\xf0\x9f\x41\x80", "invalid utf-8 sequence of 2 bytes from index 0"},
      {"ab\xc3", "incomplete utf-8 byte sequence from index 2"},
      {"\xe2\x82", "incomplete utf-8 byte sequence from index 0"},
      {"0123456789\xf0\x9f\x98", "incomplete utf-8 byte sequence from index 10"},
      {"\xe0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xed", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(validation(c.bytes), c.outcome) << c.outcome;
}

TEST(Utf8Test, TrimsTrailingUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // White space must be matched as whole characters, not by last byte: C3 A9 is a letter although
  // its A9 also ends U+2029, E2 80 A9. Leading space stays, as the third row shows, and several
  // different spaces in a row all go.
  const Case cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {" {\"ok\":true} \t\r\n", " {\"ok\":true}"},
      {"x\x0b\x0c", "x"},
      {"x\xc2\x85\xc2\xa0", "x"},                      // NEL, no-break space
      {"x\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a", "x"},  // U+1680, U+2000, U+200A
      {"x\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xaf", "x"},  // U+2028, U+2029, U+202F
      {"x\xe2\x81\x9f\xe3\x80\x80 ", "x"},             // U+205F, U+3000
      {"x\xe2\x80\x8b", "x\xe2\x80\x8b"},              // zero-width space is not white
      {"\xc3\xa9", "\xc3\xa9"},
      {"x\xf0\x9f\x98\x80 ", "x\xf0\x9f\x98\x80"},
      {"a b", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_end_whitespace(c.in), c.out);
}

TEST(Utf8Cut, LongTextsEndOnACharacterBoundaryWithAnEllipsis) {
  struct Case {
    std::string_view in;
    std::size_t max;
    std::string_view out;
  };
  // The limit counts bytes and includes the three of the ellipsis, so 6 leaves three for text. In
  // the third row, byte 3 is the second half of a character; the cut steps back to 2 and the
  // result is five bytes long.
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},                                  // fits: unchanged
      {"abcdefg", 6, "abc\xe2\x80\xa6"},                        // one byte over
      {"ab\xc3\xa9xyz", 6, "ab\xe2\x80\xa6"},                   // the cut would split an e-acute
      {"a\xe2\x82\xacxyz", 6, "a\xe2\x80\xa6"},                 // ... or a euro sign
      {"abc\xf0\x9f\x98\x80z", 7, "abc\xe2\x80\xa6"},           // ... or an emoji
      {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 6, "\xe2\x80\xa6"},  // nothing whole fits
      {"a\x80\x80\x80\x80\x80\x80", 6, "\xe2\x80\xa6"},  // ill-formed: at most three steps back
      {"", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_with_ellipsis(c.in, c.max), c.out) << c.in;
}

}  // namespace
}  // namespace pelto::json

TEST(Utf8Repair, ReplacesEachMaximalIllFormedSubsequence) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // ED A0 80 gives three replacements because A0 may not follow ED: the lead is a fault alone, and
  // the two bytes after it are strays. E2 82 is a proper start cut short, so it gives one. Some
  // literals are split because a hex escape swallows following hex digits, and \xFFb would be read
  // as one escape.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"plain \xc3\xa9 \xf0\x9f\x98\x80", "plain \xc3\xa9 \xf0\x9f\x98\x80"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},  // truncated three-byte character
      // A truncated sequence is one replacement, then the next byte.
      {"\xE2\x82"
       "A",
       "\xEF\xBF\xBD"
       "A"},
      {"\xe1\x80z", "\xef\xbf\xbdz"},
      // Overlong and surrogate forms: every byte is its own ill-formed subpart.
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xe0\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"end\xf0\x9f\x98", "end\xef\xbf\xbd"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"nul\0kept"sv, "nul\0kept"sv},
  };
  for (const Case& c : cases) {
    // PrintToString makes unprintable bytes readable in a failure message.
    EXPECT_EQ(pelto::json::to_valid_utf8(c.in), c.out) << testing::PrintToString(std::string(c.in));
    EXPECT_EQ(pelto::json::is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST(Utf8Trim, BothEndsAndIllFormedTails) {
  using pelto::json::trim_end_whitespace;
  using pelto::json::trim_whitespace;
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Space between words stays, and a text made of nothing but white space becomes empty.
  const Case cases[] = {
      {" \t\r\n x y \xC2\xA0\xE2\x80\xA8\xE3\x80\x80", "x y"},
      {"  a b \t\r\n", "a b"},
      {"\xc2\x85\xc2\xa0x\xe3\x80\x80\xe2\x80\xa8", "x"},  // NEL, NBSP, ideographic space, LS
      // Zero-width space is no white space.
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
      {"\xe2\x80\x8bx\xe2\x80\x8b", "\xe2\x80\x8bx\xe2\x80\x8b"},
      {" \xC2\x85 ", ""},
      {"\x0b\x0c", ""},
      {"\xe2\x80\x83", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_whitespace(c.in), c.out) << c.in;
  // Stray continuation bytes that would decode to a space are not trimmed.
  EXPECT_EQ(trim_end_whitespace("a\x80\x80\xA0"), "a\x80\x80\xA0");
  // An ill-formed byte stops the trimming and is kept; the space after it still goes.
  EXPECT_EQ(trim_end_whitespace("a\xFF "), "a\xFF");
}
