#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "zuvdb/quote.h"
#include "zuvdb/text.h"

namespace pelto::zuvdb {
namespace {

using namespace std::string_view_literals;

TEST(Utf8Repair, ReplacesEachMaximalInvalidSubsequence) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      // A truncated three-byte sequence is one replacement, then the next byte.
      {"\xE2\x82"
       "A",
       "\xEF\xBF\xBD"
       "A"},
      // Overlong and surrogate forms: every byte is its own invalid piece.
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"nul\0kept"sv, "nul\0kept"sv},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repair_utf8(c.in), c.out) << testing::PrintToString(std::string(c.in));
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}

TEST(Utf8Trim, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_space(" \t\r\n x y \xC2\xA0\xE2\x80\xA8\xE3\x80\x80"), "x y");
  EXPECT_EQ(trim_space("\xE2\x80\x8B"
                       "x"),
            "\xE2\x80\x8B"
            "x");  // zero-width space is not white
  EXPECT_EQ(trim_space(""), "");
  EXPECT_EQ(trim_space(" \xC2\x85 "), "");
}

TEST(QuoteIdent, EngineDecidesTheQuoteCharacter) {
  struct Case {
    Engine engine;
    std::string_view name;
    std::string_view quoted;
  };
  const Case cases[] = {
      {Engine::Postgres, "a\"b", "\"a\"\"b\""},
      {Engine::Postgres, "users", "\"users\""},
      {Engine::Postgres, "", "\"\""},
      {Engine::Mysql, "a\"b", "`a\"b`"},
      {Engine::Sqlite, "a`b", "`a``b`"},
      {Engine::ClickHouse, "x", "`x`"},
      {Engine::ClickHouse, "a\\b`c", "`a\\\\b``c`"},
      {Engine::ClickHouse, "tail\\", "`tail\\\\`"},
      {Engine::Sqlite, "tail\\", "`tail\\`"},
      {Engine::Mysql, "", "``"},
      {Engine::Mysql, "back\\slash", "`back\\slash`"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quote_ident(c.engine, c.name), c.quoted) << engine_name(c.engine);
}

TEST(QuoteLiteral, DoublesQuotesAndBackslashesWhereTheyEscape) {
  struct Case {
    Engine engine;
    std::optional<std::string> value;
    std::string_view quoted;
  };
  const Case cases[] = {
      {Engine::Mysql, std::nullopt, "NULL"},
      {Engine::Mysql, "O'Brien", "'O''Brien'"},
      {Engine::Sqlite, "", "''"},
      {Engine::Mysql, "a\\b", "'a\\\\b'"},
      {Engine::Mysql, "a\\b", "'a\\\\b'"},
      {Engine::ClickHouse, "a\\b", "'a\\\\b'"},
      {Engine::ClickHouse, "a\\b", "'a\\\\b'"},
      {Engine::Postgres, "a\\b", "'a\\b'"},
      {Engine::Sqlite, "a\\b", "'a\\b'"},
      {Engine::Mysql, "\\'", "'\\\\'''"},
      {Engine::Sqlite, "NULL", "'NULL'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quote_literal(c.engine, c.value), c.quoted) << engine_name(c.engine);
}

// A MySQL session in NO_BACKSLASH_ESCAPES mode reads a backslash as itself.
TEST(QuoteLiteral, DialectWithoutBackslashEscapes) {
  const SqlDialect plain{SqlDialect::Names::Backticks, false};
  EXPECT_EQ(quote_literal(plain, "back\\slash"), "'back\\slash'");
  EXPECT_EQ(quote_literal(plain, "\\'"), "'\\'''");
  EXPECT_EQ(where_clause(plain, {{"k", "a\\"}}), "`k` = 'a\\'");
}

TEST(WhereClause, JoinsConditionsInOrder) {
  EXPECT_EQ(where_clause(Engine::Mysql, {{"id", std::nullopt}}), "`id` IS NULL");
  EXPECT_EQ(where_clause(Engine::Mysql, {{"a", "1"}, {"b", std::nullopt}, {"c", "x'y"}}),
            "`a` = '1' AND `b` IS NULL AND `c` = 'x''y'");
  EXPECT_EQ(where_clause(Engine::Postgres, {{"id", "5"}, {"k\"", "v"}}),
            "\"id\" = '5' AND \"k\"\"\" = 'v'");
}

}  // namespace
}  // namespace pelto::zuvdb
