// The counts a write by key makes, as statements: which rows each reads,
// by the kind of each key column.

#include "zuvdb/key_counts.h"

#include <gtest/gtest.h>

namespace pelto::zuvdb {
namespace {

const SqlDialect kMysql = dialect_of(Engine::Mysql);
const SqlDialect kSqlite = dialect_of(Engine::Sqlite);

TEST(KeyCounts, TheKeyCountIsTheKeyAlone) {
  EXPECT_EQ(key_count_text(kMysql, "t", {{"a", "1"}, {"b", std::nullopt}}),
            "SELECT COUNT(*) FROM `t` WHERE `a` = '1' AND `b` IS NULL");
}

TEST(KeyCounts, ReadsAsTheTextOnlyWhereTwoValuesShowAlike) {
  struct Case {
    std::string what;
    SqlDialect dialect;
    PairList pk;
    std::vector<KeyKind> kinds;
    std::string stored_type;
    std::optional<std::string> sql;
  };
  const Case cases[] = {
      {"an exact key: the key count is all",
       kMysql,
       {{"id", "5"}},
       {KeyKind::Exact},
       "",
       std::nullopt},
      {"a float shown rounded: one unit of the last digit that counts either side",
       kMysql,
       {{"k", "1234570"}},
       {KeyKind::Float},
       "",
       R"(SELECT COUNT(CASE WHEN `k` = '1234570' THEN 1 END), COUNT(*) FROM `t` WHERE (`k` = '1234570') OR (`k` BETWEEN 1.23455999999999977e+06 AND 1.23458000000000023e+06 AND CAST(CAST(`k` AS CHAR) AS BINARY) = CAST('1234570' AS BINARY)))"},
      {"a float key and a text no number shows as",
       kMysql,
       {{"k", "abc"}},
       {KeyKind::Float},
       "",
       std::nullopt},
      {"bytes and a text that can stand for other bytes: every row",
       kMysql,
       {{"k", "a?"}},
       {KeyKind::Bytes},
       "",
       R"(SELECT COUNT(CASE WHEN `k` = 'a?' THEN 1 END), COUNT(*) FROM `t` WHERE (`k` = 'a?') OR (CAST(CAST(`k` AS CHAR) AS BINARY) = CAST('a?' AS BINARY)))"},
      {"bytes: the bytes themselves",
       kMysql,
       {{"k", "ab"}},
       {KeyKind::Bytes},
       "",
       R"(SELECT COUNT(CASE WHEN `k` = 'ab' THEN 1 END), COUNT(*) FROM `t` WHERE (`k` = 'ab') OR (`k` = 'ab' AND CAST(CAST(`k` AS CHAR) AS BINARY) = CAST('ab' AS BINARY)))"},
      {"an instant: a day either side",
       kMysql,
       {{"k", "2024-10-27 03:30:00"}},
       {KeyKind::Instant},
       "",
       R"(SELECT COUNT(CASE WHEN `k` = '2024-10-27 03:30:00' THEN 1 END), COUNT(*) FROM `t` WHERE (`k` = '2024-10-27 03:30:00') OR (`k` BETWEEN '2024-10-27 03:30:00' - INTERVAL 1 DAY AND '2024-10-27 03:30:00' + INTERVAL 1 DAY AND CAST(CAST(`k` AS CHAR) AS BINARY) = CAST('2024-10-27 03:30:00' AS BINARY)))"},
      {"any storage class: the text and the number, with the storage class",
       kSqlite,
       {{"k", "1"}},
       {KeyKind::Dynamic},
       "typeof",
       R"(SELECT COUNT(CASE WHEN `k` = '1' THEN 1 END), COUNT(*), MAX(typeof(`k`)) FROM `t` WHERE (`k` = '1') OR (`k` = '1' AND pelto_shown_text(`k`) = '1') OR (`k` BETWEEN 9.99999999998999911e-01 AND 1.00000000000100031e+00 AND pelto_shown_text(`k`) = '1'))"},
      {"any storage class: a blob's size reads every blob",
       kSqlite,
       {{"k", "<2 bytes>"}},
       {KeyKind::Dynamic},
       "typeof",
       R"(SELECT COUNT(CASE WHEN `k` = '<2 bytes>' THEN 1 END), COUNT(*), MAX(typeof(`k`)) FROM `t` WHERE (`k` = '<2 bytes>') OR (`k` = '<2 bytes>' AND pelto_shown_text(`k`) = '<2 bytes>') OR (`k` >= x'' AND pelto_shown_text(`k`) = '<2 bytes>'))"},
      {"two columns: each alternative bounds both",
       kSqlite,
       {{"a", "1"}, {"b", "x"}},
       {KeyKind::Dynamic, KeyKind::Dynamic},
       "",
       R"(SELECT COUNT(CASE WHEN `a` = '1' AND `b` = 'x' THEN 1 END), COUNT(*) FROM `t` WHERE (`a` = '1' AND `b` = 'x') OR (`a` = '1' AND `b` = 'x' AND pelto_shown_text(`a`) = '1' AND pelto_shown_text(`b`) = 'x') OR (`a` BETWEEN 9.99999999998999911e-01 AND 1.00000000000100031e+00 AND `b` = 'x' AND pelto_shown_text(`a`) = '1' AND pelto_shown_text(`b`) = 'x'))"},
      {"a repaired text: every row",
       kSqlite,
       {{"a", "\xEF\xBF\xBD"}},
       {KeyKind::Dynamic},
       "",
       "SELECT COUNT(CASE WHEN `a` = '\xEF\xBF\xBD' THEN 1 END), COUNT(*) FROM `t` WHERE "
       "(`a` = '\xEF\xBF\xBD') OR (pelto_shown_text(`a`) = '\xEF\xBF\xBD')"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(shown_count_text(k.dialect, "t", k.pk, k.kinds, k.stored_type), k.sql) << k.what;
  }
}

TEST(KeyCounts, AKeyStoredAsANumberIsComparedAsOne) {
  EXPECT_EQ(typed_where_clause(kSqlite, {{"k", "1"}, {"b", "x"}, {"c", "1.5"}, {"d", std::nullopt}},
                               {"integer", "integer", "text", std::nullopt}),
            R"(`k` = 1 AND `b` = 'x' AND `c` = '1.5' AND `d` IS NULL)");
  EXPECT_EQ(typed_where_clause(kSqlite, {{"k", "-2.5"}, {"n", "1e5"}}, {"real", "real"}),
            "`k` = -2.5 AND `n` = '1e5'");
}

}  // namespace
}  // namespace pelto::zuvdb
