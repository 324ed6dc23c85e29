// A statement the engine answers with rows shows its rows on every engine,
// whatever comes before its first word (comments, parentheses) and after its
// last (a semicolon, a comment); a statement that changes data is still
// reported by its affected-row count. SQLite works on a file of its own; the
// server engines on a database of the test servers (skipped without them).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zuvdb/clickhouse_support.h"
#include "zuvdb/mysql_support.h"
#include "zuvdb/postgres_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/sqlite_support.h"

namespace pelto::zuvdb {
namespace {

using Rows = std::vector<Row>;

// Texts every engine answers with the one row "1" in a column named n.
const std::vector<std::string> kEveryEngine = {
    "/* note */ select 1 as n",
    "-- note\nselect 1 as n",
    "/* one */ -- two\n  /* three */ select 1 as n",
    "select 1 as n;",
    "select 1 as n ; \n",
    "select 1 as n; -- done",
    "select 1 as n /* done; */ ;",
};

// What differs between the engines, as data: the fixture, the table that
// takes the writes, the further texts the engine answers with rows, the
// count it reports for one inserted row, and an insert that returns its row
// where the engine shows such rows.
struct SqliteSide {
  static constexpr Engine kEngine = Engine::Sqlite;
  using Fixture = testing_support::SqliteFile;
  static constexpr const char* kTable = "CREATE TABLE w (a INTEGER)";
  static constexpr std::uint64_t kInserted = 1;
  static constexpr const char* kReturning = nullptr;  // refused: a write that yields rows
  static std::vector<std::string> row_texts() {
    return {"/* note */ select * from (select 1 as n)",
            "-- note\nwith x(n) as (select 1) select n from x"};
  }
};

struct MysqlSide {
  static constexpr Engine kEngine = Engine::Mysql;
  using Fixture = testing_support::MysqlTest;
  static constexpr const char* kTable = "CREATE TABLE w (a INT)";
  static constexpr std::uint64_t kInserted = 1;
  static constexpr const char* kReturning = "insert into w values (3) returning a";
  static std::vector<std::string> row_texts() {
    return {"(select 1 as n)", " ( /* a */ (select 1 as n))", "# note\nselect 1 as n",
            "/* note */ (select 1 as n) union (select 1 as n)"};
  }
};

struct PostgresSide {
  static constexpr Engine kEngine = Engine::Postgres;
  using Fixture = testing_support::PostgresTest;
  static constexpr const char* kTable = "CREATE TABLE w (a int)";
  static constexpr std::uint64_t kInserted = 1;
  static constexpr const char* kReturning = "insert into w values (3) returning a";
  static std::vector<std::string> row_texts() {
    return {"(select 1 as n)", " ( /* a */ (select 1 as n))"};
  }
};

// The server reports no affected-row count.
struct ClickHouseSide {
  static constexpr Engine kEngine = Engine::ClickHouse;
  using Fixture = testing_support::ClickHouseTest;
  static constexpr const char* kTable = "CREATE TABLE w (a UInt8) ENGINE = Memory";
  static constexpr std::uint64_t kInserted = 0;
  static constexpr const char* kReturning = nullptr;
  static std::vector<std::string> row_texts() {
    return {"(select 1 as n)", " ( /* a */ (select 1 as n));", "select ';' as n2, 1 as n;",
            "select 1 as n -- a comment without a line end"};
  }
};

template <class Side>
class StatementRows : public Side::Fixture {};

using Sides = ::testing::Types<SqliteSide, MysqlSide, PostgresSide, ClickHouseSide>;
TYPED_TEST_SUITE(StatementRows, Sides, EngineSideNames);

TYPED_TEST(StatementRows, RowsAreShownWhateverSurroundsTheStatement) {
  std::vector<std::string> texts = kEveryEngine;
  for (auto& text : TypeParam::row_texts()) texts.push_back(std::move(text));
  const Connection c = this->open();
  for (const auto& sql : texts) {
    SCOPED_TRACE(sql);
    auto r = run_query(c, sql, 500);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->is_select);
    EXPECT_EQ(r->rows_affected, std::nullopt);
    ASSERT_FALSE(r->columns.empty());
    EXPECT_EQ(r->columns.back(), "n");
    ASSERT_EQ(r->rows.size(), 1u);
    EXPECT_EQ(r->rows[0].back(), "1");
  }
}

// Writes behind a comment are still writes: counted, with no columns.
TYPED_TEST(StatementRows, WritesBehindACommentAreCounted) {
  this->run(TypeParam::kTable);
  const Connection c = this->open();
  for (const std::string sql :
       {"/* note */ insert into w values (1)", "-- note\ninsert into w values (2)"}) {
    SCOPED_TRACE(sql);
    auto r = run_query(c, sql, 500);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->is_select);
    EXPECT_EQ(r->rows_affected, TypeParam::kInserted);
    EXPECT_TRUE(r->columns.empty());
  }
  Rows stored = {{"1"}, {"2"}};
  if constexpr (TypeParam::kReturning != nullptr) {
    // A write that returns rows shows them, and is made.
    auto r = run_query(c, TypeParam::kReturning, 500);
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->is_select);
    EXPECT_EQ(r->rows, (Rows{{"3"}}));
    stored.push_back({"3"});
  }
  EXPECT_EQ(this->run("select a from w order by a").rows, stored);
}

}  // namespace
}  // namespace pelto::zuvdb
