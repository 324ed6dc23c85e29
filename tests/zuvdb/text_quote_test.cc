/*
 * Checks the SQL text built for names, values and WHERE conditions, comparing exact strings
 * without a database. The engine, or an explicit dialect, decides the quote character and whether
 * a backslash is doubled.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "zuvdb/quote.h"

namespace pelto::zuvdb {
namespace {

TEST(QuoteIdent, EngineDecidesTheQuoteCharacter) {
  struct Case {
    Engine engine;
    std::string_view name;
    std::string_view quoted;
  };
  // An embedded quote character is doubled only if it is the one that encloses the name, so a"b
  // changes for Postgres but not for MySQL. Of the backslash cases here, only ClickHouse doubles
  // it.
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
  // A missing value becomes the bare keyword NULL, while the text NULL is quoted like other text.
  // For MySQL, \' has both characters doubled, giving '\\'''.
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
  // The backslash stays single before the closing quote, since in this mode it cannot escape that
  // quote.
  EXPECT_EQ(where_clause(plain, {{"k", "a\\"}}), "`k` = 'a\\'");
}

TEST(WhereClause, JoinsConditionsInOrder) {
  EXPECT_EQ(where_clause(Engine::Mysql, {{"id", std::nullopt}}), "`id` IS NULL");
  EXPECT_EQ(where_clause(Engine::Mysql, {{"a", "1"}, {"b", std::nullopt}, {"c", "x'y"}}),
            "`a` = '1' AND `b` IS NULL AND `c` = 'x''y'");
  // The name k" gets its quote doubled and is then enclosed, hence three quotes at its end.
  EXPECT_EQ(where_clause(Engine::Postgres, {{"id", "5"}, {"k\"", "v"}}),
            "\"id\" = '5' AND \"k\"\"\" = 'v'");
}

}  // namespace
}  // namespace pelto::zuvdb
