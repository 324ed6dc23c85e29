// What every engine must do alike, as one typed test over the four: hostile
// names and values reach the database intact, the row cap, NULLs and
// non-ASCII text. SQLite works on a file of its own; the server engines on a
// database of the test servers (skipped without them).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "zuvdb/catalog.h"
#include "zuvdb/clickhouse_support.h"
#include "zuvdb/mysql_support.h"
#include "zuvdb/postgres_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/sqlite_support.h"
#include "zuvdb/test_support.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using Rows = std::vector<Row>;
const std::optional<std::string> kNull;

// What differs between the engines, as data: the fixture, the column types
// of the test table, and what the engine can store and change.
struct SqliteSide {
  using Fixture = testing_support::SqliteFile;
  static constexpr Engine kEngine = Engine::Sqlite;
  static constexpr bool kStoresNul = false;  // a NUL ends SQLite's statement text
  static constexpr bool kChangesRows = true;
  // What the writes send: update by a key, update to NULL by a key holding
  // NULL, delete, insert.
  static constexpr std::array<std::string_view, 4> kStatements = {
      "UPDATE `users` SET `name` = 'Ann' WHERE `id` = '5'",
      "UPDATE `u` SET `n` = NULL WHERE `a` IS NULL AND `b` = '2'",
      "DELETE FROM `t` WHERE `id` = '1'",
      "INSERT INTO `t` (`a`, `b`, `c`) VALUES ('1', NULL, 'a\\b')",
  };
  static std::string table(const std::string& quoted) {
    return "CREATE TABLE " + quoted +
           " (`k``1` TEXT, `k'2` INTEGER, v TEXT, "
           "PRIMARY KEY (`k``1`, `k'2`))";
  }
  static std::string numbers(int n) {
    return "CREATE TABLE n AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
           "WHERE i < " +
           std::to_string(n) + ") SELECT i FROM c";
  }
};

struct MysqlSide {
  using Fixture = testing_support::MysqlTest;
  static constexpr Engine kEngine = Engine::Mysql;
  static constexpr bool kStoresNul = true;
  static constexpr bool kChangesRows = true;
  // What the writes send: update by a key, update to NULL by a key holding
  // NULL, delete, insert.
  static constexpr std::array<std::string_view, 4> kStatements = {
      "UPDATE `users` SET `name` = 'Ann' WHERE `id` = '5'",
      "UPDATE `u` SET `n` = NULL WHERE `a` IS NULL AND `b` = '2'",
      "DELETE FROM `t` WHERE `id` = '1'",
      "INSERT INTO `t` (`a`, `b`, `c`) VALUES ('1', NULL, 'a\\\\b')",
  };
  static std::string table(const std::string& quoted) {
    return "CREATE TABLE " + quoted +
           " (`k``1` VARBINARY(64), `k'2` INT, v VARBINARY(64), "
           "PRIMARY KEY (`k``1`, `k'2`))";
  }
  static std::string numbers(int n) {
    return "CREATE TABLE n AS SELECT seq AS i FROM seq_1_to_" + std::to_string(n);
  }
};

struct PostgresSide {
  using Fixture = testing_support::PostgresTest;
  static constexpr Engine kEngine = Engine::Postgres;
  static constexpr bool kStoresNul = false;  // text cannot hold one
  static constexpr bool kChangesRows = true;
  // What the writes send: update by a key, update to NULL by a key holding
  // NULL, delete, insert.
  static constexpr std::array<std::string_view, 4> kStatements = {
      "UPDATE \"users\" SET \"name\" = 'Ann' WHERE \"id\" = '5'",
      "UPDATE \"u\" SET \"n\" = NULL WHERE \"a\" IS NULL AND \"b\" = '2'",
      "DELETE FROM \"t\" WHERE \"id\" = '1'",
      "INSERT INTO \"t\" (\"a\", \"b\", \"c\") VALUES ('1', NULL, 'a\\b')",
  };
  static std::string table(const std::string& quoted) {
    return "CREATE TABLE " + quoted +
           " (\"k`1\" text, \"k'2\" int, v text, "
           "PRIMARY KEY (\"k`1\", \"k'2\"))";
  }
  static std::string numbers(int n) {
    return "CREATE TABLE n AS SELECT generate_series(1, " + std::to_string(n) + ") AS i";
  }
};

// ClickHouse takes neither UPDATE nor DELETE, and no quoted text for a
// number: rows are only inserted, and the number column keeps its default.
struct ClickHouseSide {
  using Fixture = testing_support::ClickHouseTest;
  static constexpr Engine kEngine = Engine::ClickHouse;
  static constexpr bool kStoresNul = true;
  static constexpr bool kChangesRows = false;
  // What the writes send: update by a key, update to NULL by a key holding
  // NULL, delete, insert.
  static constexpr std::array<std::string_view, 4> kStatements = {
      "UPDATE `users` SET `name` = 'Ann' WHERE `id` = '5'",
      "UPDATE `u` SET `n` = NULL WHERE `a` IS NULL AND `b` = '2'",
      "DELETE FROM `t` WHERE `id` = '1'",
      "INSERT INTO `t` (`a`, `b`, `c`) VALUES ('1', NULL, 'a\\\\b')",
  };
  static std::string table(const std::string& quoted) {
    return "CREATE TABLE " + quoted +
           " (`k``1` String, `k'2` UInt32, v Nullable(String)) "
           "ENGINE = MergeTree ORDER BY `k``1`";
  }
  static std::string numbers(int n) {
    return "CREATE TABLE n ENGINE = MergeTree ORDER BY i AS SELECT number + 1 AS i FROM "
           "system.numbers LIMIT " +
           std::to_string(n);
  }
};

template <class Side>
class EngineCases : public Side::Fixture {};

using Sides = ::testing::Types<SqliteSide, MysqlSide, PostgresSide, ClickHouseSide>;

TYPED_TEST_SUITE(EngineCases, Sides, EngineSideNames);

// Hostile names and values reach the database intact: what is written is
// read back unchanged, and nothing else changes.
TYPED_TEST(EngineCases, HostileNamesAndValuesRoundTrip) {
  using Side = TypeParam;
  constexpr Engine e = Side::kEngine;
  this->run(Side::table(quote_ident(e, "keep")));
  PairList kept = {{"k`1", "1"}, {"v", "kept"}};
  if (Side::kChangesRows) kept.emplace_back("k'2", "0");
  ASSERT_EQ(insert_row(this->open(), "keep", kept), Side::kChangesRows ? 1u : 0u);
  const std::vector<std::string> tables = {"back`tick",  "dq\"uote", "semi;DROP TABLE keep;--",
                                           "sq'uote",    "sl\\ash",  "tail\\",
                                           "Mixed Case", "é ✓"};
  std::vector<std::string> values = {"O'Brien",
                                     "back\\slash",
                                     "\\'",
                                     "\\",
                                     "`);DROP TABLE keep;--",
                                     "');DROP TABLE keep;--",
                                     "\"\"",
                                     "tab\there",
                                     "line\nbreak",
                                     "é ✓ 日本",
                                     "$$dollar$$",
                                     ""};
  if (Side::kStoresNul) values.emplace_back("nul\0byte", 8);
  const Connection c = this->open();
  for (const auto& t : tables) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(run_query(c, Side::table(quote_ident(e, t)), 0));
    Rows expected;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Every other value is kept as NULL in the value column.
      const std::optional<std::string> v = i % 2 == 0 ? std::optional(values[i]) : kNull;
      expected.push_back({values[i], v});
      if (!Side::kChangesRows) {
        EXPECT_EQ(insert_row(c, t, {{"k`1", values[i]}, {"v", v}}), 0u) << i;
        continue;
      }
      const PairList key = {{"k`1", values[i]}, {"k'2", std::to_string(i)}};
      EXPECT_EQ(insert_row(c, t, {key[0], key[1], {"v", "-"}}), 1u) << i;
      EXPECT_EQ(update_cell(c, t, "v", v, key), 1u) << i;
    }
    auto read =
        run_query(c, "SELECT " + quote_ident(e, "k`1") + ", v FROM " + quote_ident(e, t), 100);
    ASSERT_TRUE(read) << read.error();
    std::sort(read->rows.begin(), read->rows.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read->rows, expected);
    if (Side::kChangesRows) {
      EXPECT_EQ(delete_row(c, t, {{"k`1", values[0]}, {"k'2", "0"}}), 1u);
    }
    auto columns = list_columns(c, t);
    ASSERT_TRUE(columns) << columns.error();
    EXPECT_EQ(columns->size(), 3u);
    auto ddl = table_definition(c, t);
    ASSERT_TRUE(ddl) << ddl.error();
    EXPECT_TRUE(ddl->starts_with("CREATE TABLE ")) << *ddl;
  }
  auto tables_now = list_tables(c);
  ASSERT_TRUE(tables_now) << tables_now.error();
  EXPECT_EQ(tables_now->size(), tables.size() + 1);
  EXPECT_EQ(this->run("SELECT v FROM " + quote_ident(e, "keep")).rows, (Rows{{"kept"}}));
}

TYPED_TEST(EngineCases, RowCap) {
  this->run(TypeParam::numbers(501));
  struct Case {
    int rows;
    std::uint64_t cap;
    std::size_t kept;
    bool truncated;
  };
  const Case cases[] = {
      {500, 500, 500, false}, {501, 500, 500, true}, {0, 500, 0, false},
      {1, 0, 0, true},        {0, 0, 0, false},      {3, 1, 1, true},
  };
  const Connection c = this->open();
  for (const auto& k : cases) {
    auto r =
        run_query(c, "SELECT i FROM n WHERE i <= " + std::to_string(k.rows) + " ORDER BY i", k.cap);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows.size(), k.kept) << k.rows << " rows, cap " << k.cap;
    EXPECT_EQ(r->truncated, k.truncated) << k.rows << " rows, cap " << k.cap;
    if (k.kept > 0) {
      EXPECT_EQ(r->rows.back(), Row{std::to_string(k.kept)});
    }
  }
}

TYPED_TEST(EngineCases, NullsAndNonAsciiText) {
  constexpr Engine e = TypeParam::kEngine;
  auto r = run_query(
      this->open(), "SELECT NULL AS n, 'é✓ 日本 \xF0\x9F\x98\x80' AS " + quote_ident(e, "ünï"), 10);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->columns, (std::vector<std::string>{"n", "ünï"}));
  EXPECT_EQ(r->rows, (Rows{{kNull, "é✓ 日本 \xF0\x9F\x98\x80"}}));
  EXPECT_TRUE(r->is_select);
  EXPECT_EQ(r->rows_affected, std::nullopt);
}

// The statements are built in the dialect the connection's session reads
// from its handle, as the writes build them.
TYPED_TEST(EngineCases, WriteStatementsFollowTheSession) {
  const Connection c = this->open();
  const std::array<std::string, 4> built = {
      update_statement(c, "users", "name", "Ann", {{"id", "5"}}),
      update_statement(c, "u", "n", kNull, {{"a", kNull}, {"b", "2"}}),
      delete_statement(c, "t", {{"id", "1"}}),
      insert_statement(c, "t", {{"a", "1"}, {"b", kNull}, {"c", "a\\b"}}),
  };
  for (std::size_t i = 0; i < built.size(); ++i) EXPECT_EQ(built[i], TypeParam::kStatements[i]);
}

}  // namespace
}  // namespace pelto::zuvdb
