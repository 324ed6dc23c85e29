// A write goes back with the key as a result showed it. Where that text
// stands for more than one stored key, nothing is written; where the engine
// can show every key exactly (PostgreSQL floats), the clicked row is the one
// written. Values with line breaks, carriage returns and tabs are written
// byte for byte, and a result read after a write shows what the server
// stored, not the text sent.

#include <gtest/gtest.h>

#include <cstdlib>

#include "zuvdb/mysql_support.h"
#include "zuvdb/postgres_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/sqlite_support.h"
#include "zuvdb/test_support.h"
#include "zuvdb/texts.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using Rows = std::vector<Row>;
using Written = std::expected<std::uint64_t, std::string>;

const std::string kLines = "Main St 1\nBerlin (DE)\r\n\tback\\slash 'q'";

Written refused(std::uint64_t rows) {
  return std::unexpected(texts::key_shown_in_rows(rows));
}

// Table m has `id` 1 and the columns edited; each is written with its text
// sent, and the table's query then shows each as stored.
struct Edit {
  std::string column;
  std::string sent;
  std::string shown;
};
void edit_and_read_back(const Connection& c, const std::vector<Edit>& edits) {
  Row expected = {"1"};
  for (const auto& e : edits) {
    EXPECT_EQ(update_cell(c, "m", e.column, e.sent, {{"id", "1"}}), Written(1u)) << e.column;
    expected.push_back(e.shown);
  }
  auto read = run_query(c, "select * from m limit 500", 500);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->rows, Rows{expected});
}

const std::vector<Edit> kServerEdits = {{"note", kLines, kLines},
                                        {"price", "1.239", "1.24"},
                                        {"n", "007", "7"},
                                        {"c", "abc   ", "abc"}};

class MysqlKeyAsShown : public testing_support::MysqlTest {
 protected:
  Rows rows(const Connection& c, const std::string& sql) {
    auto r = run_query(c, sql, 100);
    if (!r) ADD_FAILURE() << r.error() << "\n" << sql;
    return r ? r->rows : Rows{};
  }
};

TEST_F(MysqlKeyAsShown, FloatKeysThatShowAlike) {
  run("CREATE TABLE f(k FLOAT PRIMARY KEY, v TEXT)");
  run("INSERT INTO f VALUES (1.0, 'a'), (1.0000001, 'b'), (0.1, 'c')");
  const Connection c = open();
  EXPECT_EQ(rows(c, "SELECT k, v FROM f ORDER BY v"), (Rows{{"1", "a"}, {"1", "b"}, {"0.1", "c"}}));
  // Either row clicked sends "1": neither is written.
  EXPECT_EQ(update_cell(c, "f", "v", "x", {{"k", "1"}}), refused(2));
  EXPECT_EQ(delete_row(c, "f", {{"k", "1"}}), refused(2));
  // 0.1 shows as itself but is stored as another number: no row matches.
  EXPECT_EQ(update_cell(c, "f", "v", "x", {{"k", "0.1"}}), Written(0u));
  EXPECT_EQ(rows(c, "SELECT v FROM f ORDER BY v"), (Rows{{"a"}, {"b"}, {"c"}}));
}

// The two instants of the autumn fold in a zone with summer time read as one
// local time. The zone is loaded into the test server when it lacks it.
TEST_F(MysqlKeyAsShown, TimestampsOfTheAutumnFold) {
  const Connection c = open();
  if (rows(c, "SELECT CONVERT_TZ('2024-10-27 00:30:00', '+00:00', 'Europe/Helsinki')") ==
      Rows{{std::nullopt}}) {
    const auto& s = server_;
    const std::string load =
        "mysql_tzinfo_to_sql /usr/share/zoneinfo/Europe/Helsinki Europe/Helsinki 2>/dev/null | "
        "mysql -h " +
        s.host + " -P " + std::to_string(s.port) + " -u " + s.user + " -p" + s.password + " mysql";
    ASSERT_EQ(std::system(load.c_str()), 0);
  }
  ASSERT_TRUE(run_query(c, "SET time_zone = 'Europe/Helsinki'", 0));
  ASSERT_TRUE(run_query(c, "CREATE TABLE t(k TIMESTAMP PRIMARY KEY, v TEXT)", 0));
  ASSERT_TRUE(run_query(c, "SET time_zone = '+00:00'", 0));
  ASSERT_TRUE(run_query(
      c,
      "INSERT INTO t VALUES ('2024-10-27 00:30:00', 'summer'), ('2024-10-27 01:30:00', 'winter')",
      0));
  ASSERT_TRUE(run_query(c, "SET time_zone = 'Europe/Helsinki'", 0));
  const Rows shown = {{"2024-10-27 03:30:00", "summer"}, {"2024-10-27 03:30:00", "winter"}};
  EXPECT_EQ(rows(c, "SELECT k, v FROM t ORDER BY v"), shown);
  // The server compares the key in local time too: it matches both rows.
  EXPECT_EQ(update_cell(c, "t", "v", "x", {{"k", "2024-10-27 03:30:00"}}),
            Written(std::unexpected(texts::key_matches_rows(2))));
  EXPECT_EQ(rows(c, "SELECT k, v FROM t ORDER BY v"), shown);
}

TEST_F(MysqlKeyAsShown, ValuesKeptAndStoredFormsShown) {
  run("CREATE TABLE m(id INT PRIMARY KEY, note TEXT, price DECIMAL(5,2), n INT, c VARCHAR(3))");
  run("INSERT INTO m VALUES (1, 'Main St 1\\nBerlin', 0, 0, '')");
  edit_and_read_back(open(), kServerEdits);
}

// A name the server would read as a character-set introducer, quoted as the
// page quotes it.
TEST_F(MysqlKeyAsShown, TablesNamedLikeIntroducers) {
  const Connection c = open();
  for (const std::string name : {"_utf8mb4", "_binary", "_latin1"}) {
    ASSERT_TRUE(run_query(c, "CREATE TABLE `" + name + "` (id INT PRIMARY KEY)", 0)) << name;
    ASSERT_TRUE(run_query(c, "INSERT INTO `" + name + "` VALUES (1)", 0)) << name;
    EXPECT_FALSE(run_query(c, "select * from " + name + " limit 500", 500)) << name;
    EXPECT_EQ(rows(c, "select * from `" + name + "` limit 500"), Rows{{"1"}}) << name;
  }
}

class PostgresKeyAsShown : public testing_support::PostgresTest {};

// The database prints floats with fewer digits than they hold; the session
// prints them exactly, so each key is its own row's.
TEST_F(PostgresKeyAsShown, FloatKeysShowExactly) {
  admin("ALTER DATABASE " + database_ + " SET extra_float_digits = 0");
  run("CREATE TABLE f(k float8 PRIMARY KEY, v text)");
  run("INSERT INTO f VALUES (0.3, 'a'), (0.30000000000000004, 'b')");
  EXPECT_EQ(run("SELECT k, v FROM f ORDER BY v").rows,
            (Rows{{"0.3", "a"}, {"0.30000000000000004", "b"}}));
  const Connection c = open();
  EXPECT_EQ(update_cell(c, "f", "v", "second", {{"k", "0.30000000000000004"}}), Written(1u));
  EXPECT_EQ(update_cell(c, "f", "v", "first", {{"k", "0.3"}}), Written(1u));
  EXPECT_EQ(run("SELECT v FROM f ORDER BY k").rows, (Rows{{"first"}, {"second"}}));
}

TEST_F(PostgresKeyAsShown, ValuesKeptAndStoredFormsShown) {
  run("CREATE TABLE m(id int PRIMARY KEY, note text, price numeric(5,2), n int, c varchar(3))");
  run("INSERT INTO m VALUES (1, E'Main St 1\\nBerlin', 0, 0, '')");
  edit_and_read_back(open(), kServerEdits);
}

class SqliteKeyAsShown : public testing_support::SqliteFile {
 protected:
  Rows rows(const std::string& sql) { return run(sql).rows; }
};

TEST_F(SqliteKeyAsShown, KeysThatShowAlike) {
  struct Case {
    std::string what;
    std::string create;
    std::string fill;
    std::string shown;  // what both rows show as their key
  };
  const Case cases[] = {
      {"a key without a type", "CREATE TABLE t(k PRIMARY KEY, v TEXT)",
       "INSERT INTO t VALUES (1, 'a'), ('1', 'b')", "1"},
      {"an ANY key of a strict table", "CREATE TABLE t(k ANY PRIMARY KEY, v TEXT) STRICT",
       "INSERT INTO t VALUES (1, 'a'), ('1', 'b')", "1"},
      {"a real and a text", "CREATE TABLE t(k PRIMARY KEY, v TEXT)",
       "INSERT INTO t VALUES (2.5, 'a'), ('2.5', 'b')", "2.5"},
      {"a blob beside its placeholder", "CREATE TABLE t(k TEXT PRIMARY KEY, v TEXT)",
       "INSERT INTO t VALUES (x'00ff', 'a'), ('<2 bytes>', 'b')", "<2 bytes>"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    rows("DROP TABLE IF EXISTS t");
    rows(k.create);
    rows(k.fill);
    EXPECT_EQ(rows("SELECT k FROM t ORDER BY v"), (Rows{{k.shown}, {k.shown}}));
    const Connection c = open();
    EXPECT_EQ(update_cell(c, "t", "v", "x", {{"k", k.shown}}), refused(2));
    EXPECT_EQ(delete_row(c, "t", {{"k", k.shown}}), refused(2));
    EXPECT_EQ(rows("SELECT v FROM t ORDER BY v"), (Rows{{"a"}, {"b"}}));
  }
  // A key shown once is written as before.
  rows("DELETE FROM t WHERE v = 'b'");
  EXPECT_EQ(update_cell(open(), "t", "v", "x", {{"k", "<2 bytes>"}}), Written(0u));
  rows("INSERT INTO t VALUES ('<3 bytes>', 'c')");
  EXPECT_EQ(update_cell(open(), "t", "v", "x", {{"k", "<3 bytes>"}}), Written(1u));
}

TEST_F(SqliteKeyAsShown, ValuesKeptAndStoredFormsShown) {
  rows("CREATE TABLE m(id INTEGER PRIMARY KEY, note TEXT, n INT)");
  rows("INSERT INTO m VALUES (1, 'Main St 1' || char(10) || 'Berlin', 0)");
  edit_and_read_back(open(), {{"note", kLines, kLines}, {"n", "007", "7"}});
}

}  // namespace
}  // namespace pelto::zuvdb
