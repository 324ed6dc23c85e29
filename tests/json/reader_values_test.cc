// Typed reads: integers of each width, 128-bit digit runs, strings and their
// escapes, booleans and null.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"

namespace pelto::json {
namespace {

// Flattens a result into one string, so that a table row can hold a value or a full error text in
// the same column. A bool reaches std::to_string, so true shows as 1 and false as 0.
template <class T>
std::string show(const Result<T>& result) {
  if (!result) return result.error().to_string();
  if constexpr (std::is_same_v<T, uint128>) {
    std::string out;
    append_u128(out, *result);
    return out;
  } else if constexpr (std::is_same_v<T, std::string_view>) {
    return std::string(*result);
  } else {
    return std::to_string(*result);
  }
}

struct Case {
  std::string_view input;
  std::string_view outcome;
};

TEST(ReaderValuesTest, SixteenAndSixtyFourBitIntegers) {
  // A mismatched scalar is reported after its last byte: 65536 gives column 5. A sequence is
  // refused at its bracket, before anything is taken, hence column 0. Negative zero counts as
  // floating point because an integer would lose the sign, and 1e999 fails as a number before the
  // wanted type matters.
  const Case u16_cases[] = {
      {"0", "0"},
      {" 65535 ", "65535"},
      {"65536", "invalid value: integer `65536`, expected u16 at line 1 column 5"},
      {"-1", "invalid value: integer `-1`, expected u16 at line 1 column 2"},
      {"-0", "invalid type: floating point `-0.0`, expected u16 at line 1 column 2"},
      {"1.0", "invalid type: floating point `1.0`, expected u16 at line 1 column 3"},
      {"1e2", "invalid type: floating point `100.0`, expected u16 at line 1 column 3"},
      {"\"5\"", "invalid type: string \"5\", expected u16 at line 1 column 3"},
      {"null", "invalid type: null, expected u16 at line 1 column 4"},
      {"[1]", "invalid type: sequence, expected u16 at line 1 column 0"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"012", "invalid number at line 1 column 2"},
      {"1e999", "number out of range at line 1 column 5"},
  };
  for (const auto& c : u16_cases) EXPECT_EQ(show(Reader(c.input).read_u16()), c.outcome) << c.input;

  // 18446744073709551616 is 2^64, one more than 64 bits hold, so it turns into a double and the
  // error calls it floating point with rounded digits. On the negative side the same switch comes
  // just below -2^63, which itself is still an integer.
  const Case u64_cases[] = {
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 20"},
      {"-9223372036854775808",
       "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 20"},
      {"-9223372036854775809",
       "invalid type: floating point `-9223372036854776000.0`, expected u64 at line 1 column 20"},
      {"1.5", "invalid type: floating point `1.5`, expected u64 at line 1 column 3"},
      {"true", "invalid type: boolean `true`, expected u64 at line 1 column 4"},
  };
  for (const auto& c : u64_cases) EXPECT_EQ(show(Reader(c.input).read_u64()), c.outcome) << c.input;

  EXPECT_EQ(show(Reader("-2").read_usize()),
            "invalid value: integer `-2`, expected usize at line 1 column 2");
  EXPECT_EQ(show(Reader("{}").read_usize()),
            "invalid type: map, expected usize at line 1 column 0");
}

TEST(ReaderValuesTest, HundredTwentyEightBitDigitRuns) {
  // Unlike the narrower reads, this one has no fallback to floating point: 2^128 - 1 is accepted
  // and one more is out of range. The 44 nines are reported at column 44, so the digit run is
  // consumed to its end even after it overflows. Input that starts with no digit is an invalid
  // number, not a type mismatch.
  const Case cases[] = {
      {"0", "0"},
      {"18446744073709551616", "18446744073709551616"},
      {"340282366920938463463374607431768211455", "340282366920938463463374607431768211455"},
      {"340282366920938463463374607431768211456", "number out of range at line 1 column 39"},
      {"99999999999999999999999999999999999999999999", "number out of range at line 1 column 44"},
      {" -1", "number out of range at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"null", "invalid number at line 1 column 1"},
      {"\"5\"", "invalid number at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(Reader(c.input).read_u128()), c.outcome) << c.input;

  // A fraction is not part of the number: it is left for the next token.
  Reader r("15.5");
  EXPECT_EQ(show(r.read_u128()), "15");
  EXPECT_EQ(r.offset(), 2u);
}

TEST(ReaderValuesTest, StringsDecodeEveryEscape) {
  using namespace std::string_view_literals;
  // The pair D83D DE00 joins to 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, four UTF-8 bytes. The sv
  // suffix keeps the length of a text with a NUL, which would otherwise end there. In the control
  // character row the quote and ten digits fill columns 1 to 11, so the fault is at 12.
  const Case cases[] = {
      {R"("")", ""},
      {R"("abc")", "abc"},
      {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xc3\xa9\xe2\x82\xac"},
      {R"("\uD83D\uDE00")", "\xf0\x9f\x98\x80"},
      {R"("\u0000x")", "\0x"sv},
      {"\"raw \xc3\xa9 \xf0\x9f\x98\x80\"", "raw \xc3\xa9 \xf0\x9f\x98\x80"},
      // Runs longer than eight bytes, with the stop at each offset of a word.
      {R"("0123456789abcdef")", "0123456789abcdef"},
      {R"("01234567\n89")", "01234567\n89"},
      {R"("012345678\t")", "012345678\t"},
      {R"("0123456789abcde\\")", "0123456789abcde\\"},
      {"\"0123456789\x1f\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"},
      {"\"0123456789\xe2\x80\xa8\x7f\"", "0123456789\xe2\x80\xa8\x7f"},
      {"5", "invalid type: integer `5`, expected a string at line 1 column 1"},
      {"null", "invalid type: null, expected a string at line 1 column 4"},
  };
  // The temporary Reader lives until the end of the statement, and show copies the view into a
  // string before that.
  for (const auto& c : cases) EXPECT_EQ(show(Reader(c.input).read_string()), c.outcome) << c.input;
}

TEST(ReaderValuesTest, BooleansAndNull) {
  const Case cases[] = {
      {"true", "1"},
      {" false", "0"},
      {"null", "invalid type: null, expected a boolean at line 1 column 4"},
      {"\"true\"", "invalid type: string \"true\", expected a boolean at line 1 column 6"},
      {"0", "invalid type: integer `0`, expected a boolean at line 1 column 1"},
      {"fals", "EOF while parsing a value at line 1 column 4"},
      {"trUe", "expected ident at line 1 column 3"},
      {"+1", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(Reader(c.input).read_bool()), c.outcome) << c.input;

  Reader present(" null ,");
  EXPECT_EQ(show(present.take_null()), "1");
  EXPECT_EQ(present.peek(), ',');
  // When the next value is not null, take_null answers false and leaves it in place for the
  // following read.
  Reader absent(" \"x\"");
  EXPECT_EQ(show(absent.take_null()), "0");
  EXPECT_EQ(show(absent.read_string()), "x");
  // A leading n commits the reader to null, so a wrong second letter is an error and not a false.
  EXPECT_EQ(show(Reader("nil").take_null()), "expected ident at line 1 column 2");
}

TEST(ReaderValuesTest, KeysAreValidUntilTheNextRead) {
  Reader r(R"({"pl\u0061in": "v\u0061lue", "k2": 7})");
  ASSERT_EQ(r.peek(), '{');
  ASSERT_TRUE(r.descend());
  bool first = true;
  // The result has two layers: the outer one fails on a syntax error, the inner one is empty once
  // the object has no more keys.
  auto key = r.next_key(first);
  ASSERT_TRUE(key && *key);
  // Both this key and its value contain an escape and need decoding, so the key is compared before
  // read_string can replace it.
  EXPECT_EQ(**key, "plain");
  ASSERT_TRUE(r.colon());
  EXPECT_EQ(show(r.read_string()), "value");
  key = r.next_key(first);
  ASSERT_TRUE(key && *key);
  EXPECT_EQ(**key, "k2");
  ASSERT_TRUE(r.colon());
  EXPECT_EQ(show(r.read_u64()), "7");
  key = r.next_key(first);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->has_value());
  r.ascend();
  EXPECT_TRUE(r.end_object());
  EXPECT_TRUE(r.finish());
}

}  // namespace
}  // namespace pelto::json
