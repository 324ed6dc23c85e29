/*
 * Pins how SQLite access behaves from opening a file to the JSON text of a result: which engine
 * names and statement prefixes are recognised, what connect accepts, and how run_query reports,
 * renders, refuses or waits. The fixture fills a fresh file with a two-row table, and its helper
 * opens a new connection for each statement. What a write left behind is read from the file by
 * path, separately from the result it reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "commands/database_records.h"
#include "ipc/page_form.h"
#include "zuvdb/catalog.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"
#include "zuvdb/test_support.h"

namespace pelto::zuvdb {
namespace {

using testing_support::sqlite_exec;
using testing_support::sqlite_rows;
using testing_support::TempDir;

ConnectionConfig sqlite_config(const std::string& file) {
  ConnectionConfig config;
  config.engine = Engine::Sqlite;
  config.file = file;
  return config;
}

class SqliteQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.file("app.sqlite");
    sqlite_exec(file_,
                "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT);"
                "INSERT INTO t VALUES (1, 'a'), (2, 'b');");
  }
  // A new connection for each call means that only the file's contents carry over from one
  // statement to the next.
  std::expected<QueryResult, std::string> run(const std::string& sql, std::uint64_t cap = 500) {
    auto connection = connect(sqlite_config(file_));
    if (!connection) return std::unexpected(connection.error());
    return run_query(*connection, sql, cap);
  }
  long count(const std::string& table = "t") {
    return std::stol(*sqlite_rows(file_, "SELECT count(*) FROM " + table)[0][0]);
  }

  TempDir dir_;
  std::string file_;
};

TEST(ReadOnly, PrefixDecides) {
  struct Case {
    const char* sql;
    bool read_only;
  };
  // Leading white space is skipped, Unicode kinds included, and case is ignored; a comment or
  // parenthesis in front is not skipped. No word boundary is needed, so "selection" passes on
  // "select", whereas desc must be followed by a space: a tab or the end of the text gives false.
  const Case cases[] = {
      {"Select 1", true},
      {" \t\r\n SELECT 1", true},
      {"\xC2\xA0\xE2\x80\x83\xE3\x80\x80select 1", true},  // NBSP, em space, ideographic space
      {"(SELECT 1)", false},
      {"/* c */ SELECT 1", false},
      {"-- c\nSELECT 1", false},
      {"desc users", true},
      {"desc\tusers", false},
      {"DESC", false},
      {"describe users", true},
      {"SHOW TABLES", true},
      {"pragma table_info(t)", true},
      {"EXPLAIN SELECT 1", true},
      {"WITH x AS (SELECT 1) DELETE FROM t", true},
      {"selection", true},
      {"showcase", true},
      {"without", true},
      {"INSERT INTO t VALUES (1)", false},
      {"update t set a = 1", false},
      {"", false},
      {"   ", false},
      {"SEL", false},
      {"\xE2\x80\x8BSELECT 1", false},  // zero-width space is not white space
  };
  for (const auto& c : cases) EXPECT_EQ(is_read_only(c.sql), c.read_only) << c.sql;
}

// Engine names are read byte for byte.
TEST(EngineNames, ParsedExactly) {
  struct Case {
    std::string name;
    std::expected<Engine, std::string> engine;
  };
  // A different case or a leading space makes a name unknown. The message repeats the input as
  // given, which is why " sqlite" produces two spaces after the colon.
  const Case cases[] = {
      {"mysql", Engine::Mysql},
      {"sqlite", Engine::Sqlite},
      {"pgsql", Engine::Postgres},
      {"postgres", Engine::Postgres},
      {"postgresql", Engine::Postgres},
      {"clickhouse", Engine::ClickHouse},
      {"ch", Engine::ClickHouse},
      {"MySQL", std::unexpected("Unsupported engine: MySQL")},
      {"mariadb", std::unexpected("Unsupported engine: mariadb")},
      {"sqlite3", std::unexpected("Unsupported engine: sqlite3")},
      {"SQLite", std::unexpected("Unsupported engine: SQLite")},
      {" sqlite", std::unexpected("Unsupported engine:  sqlite")},
      {"PostgreSQL", std::unexpected("Unsupported engine: PostgreSQL")},
      {"ClickHouse", std::unexpected("Unsupported engine: ClickHouse")},
      {"", std::unexpected("Unsupported engine: ")},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_engine_name(c.name), c.engine) << c.name;
  // Several names may lead to one engine, but the one that engine_name returns has to parse back
  // to the same engine.
  for (const Engine e : kEngines) EXPECT_EQ(parse_engine_name(engine_name(e)), e);
}

TEST(SqliteConnect, Files) {
  TempDir dir;
  const std::string existing = dir.file("x.sqlite");
  sqlite_exec(existing, "CREATE TABLE a(x)");
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    std::string file;
    std::string error;  // empty: connects
  };
  // A missing file, a missing directory and an empty name share one message; a folder does exist,
  // so it gets SQLite's own open error instead.
  const Case cases[] = {
      {existing, ""},
      {dir.file("missing.sqlite"), "SQLite file not found: " + dir.file("missing.sqlite")},
      {dir.file("no/such/dir/x.db"), "SQLite file not found: " + dir.file("no/such/dir/x.db")},
      {"", "SQLite file not found: "},
      {dir.file("folder"), "unable to open database file: " + dir.file("folder")},
  };
  for (const auto& c : cases) {
    ConnectionConfig config = sqlite_config(c.file);
    const ConnectionConfig before = config;
    auto connection = connect(config);
    EXPECT_EQ(config, before);
    if (c.error.empty()) {
      EXPECT_TRUE(connection.has_value()) << connection.error();
    } else {
      ASSERT_FALSE(connection.has_value()) << c.file;
      EXPECT_EQ(connection.error(), c.error);
    }
  }
  // SQLite's default open mode creates a missing file; a failed connect must not.
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing.sqlite")));
}

TEST(SqliteConnect, EmptyFileIsAnEmptyDatabaseAndJunkFailsAtFirstStatement) {
  TempDir dir;
  std::ofstream(dir.file("empty.sqlite")).close();
  // Each stream is closed by the end of its statement, so the content is written before connect
  // opens the file.
  std::ofstream(dir.file("junk.sqlite")) << std::string(2048, 'x');
  auto empty = connect(sqlite_config(dir.file("empty.sqlite")));
  ASSERT_TRUE(empty) << empty.error();
  auto tables = run_query(*empty, "SELECT name FROM sqlite_master", 500);
  ASSERT_TRUE(tables) << tables.error();
  EXPECT_TRUE(tables->rows.empty());

  // SQLite reads the file header only when a statement first needs it, so 2048 bytes of x still
  // connect and the error appears in run_query.
  auto junk = connect(sqlite_config(dir.file("junk.sqlite")));
  ASSERT_TRUE(junk) << junk.error();
  auto result = run_query(*junk, "SELECT name FROM sqlite_master", 500);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "file is not a database");
}

// A connection opens its file once: every operation of the connection works
// on that file, even when the name is taken by another file meanwhile.
TEST_F(SqliteQuery, OperationsUseTheFileOpenedAtConnect) {
  auto connection = connect(sqlite_config(file_));
  ASSERT_TRUE(connection) << connection.error();
  std::filesystem::rename(file_, dir_.file("moved.sqlite"));
  // The new file holds only the table other, so an operation that reopened the file by name would
  // list other and not find t.
  sqlite_exec(file_, "CREATE TABLE other(x);");

  auto tables = list_tables(*connection);
  ASSERT_TRUE(tables) << tables.error();
  EXPECT_EQ(*tables, std::vector<std::string>{"t"});
  auto rows = run_query(*connection, "SELECT name FROM t ORDER BY id", 500);
  ASSERT_TRUE(rows) << rows.error();
  EXPECT_EQ(rows->rows.size(), 2u);
}

TEST_F(SqliteQuery, ValuesRenderAsText) {
  auto r =
      run("SELECT 3.0 AS r, x'00ff' AS b, NULL AS n, -5 AS i, 0.1, 1e-7, 1e21, 9e999, -9e999, "
          "CAST(x'61ff62' AS TEXT), 'é', -0.5, 9223372036854775807, 2.5e-300 * 0");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->rows.size(), 1u);
  // Numbers are written without an exponent or a trailing .0, and the largest 64-bit integer keeps
  // all its digits, which a double could not hold. 9e999 overflows to infinity. Byte ff is not
  // valid UTF-8 and becomes U+FFFD; its literal is split before b, which would otherwise be read
  // as another hex digit.
  const Row expected = {"3",
                        "<2 bytes>",
                        std::nullopt,
                        "-5",
                        "0.1",
                        "0.0000001",
                        "1000000000000000000000",
                        "inf",
                        "-inf",
                        "a\xEF\xBF\xBD"
                        "b",
                        "é",
                        "-0.5",
                        "9223372036854775807",
                        "0"};
  EXPECT_EQ(r->rows[0], expected);
  EXPECT_EQ(r->columns[0], "r");
  EXPECT_EQ(r->columns[1], "b");
  EXPECT_EQ(r->columns[2], "n");
  EXPECT_TRUE(r->is_select);
  EXPECT_FALSE(r->rows_affected.has_value());
}

TEST_F(SqliteQuery, StatementShapes) {
  struct Case {
    std::string sql;
    std::string error;  // empty: succeeds
    bool is_select;
    std::optional<std::uint64_t> rows_affected;
    long rows_left;  // rows of t afterwards
  };
  // Where an error is expected, is_select and rows_affected are not compared; rows_left is checked
  // either way. Only the first statement of a text runs, so the DROP TABLE after SELECT 1 leaves
  // both rows. A text without a statement gives "not an error", SQLite's wording for its success
  // code.
  const Case cases[] = {
      {"SELECT ?", "Wrong number of parameters passed to query. Got 0, needed 1", false, {}, 2},
      {"SELECT :a, :b",
       "Wrong number of parameters passed to query. Got 0, needed 2",
       false,
       {},
       2},
      {"SELECT 1; DROP TABLE t", "", true, std::nullopt, 2},
      {"", "not an error", false, {}, 2},
      {"  -- only a comment", "not an error", false, {}, 2},
      {"(SELECT 1)", "near \"(\": syntax error", false, {}, 2},
      // The statement, not its first word, says that it reads rows.
      {"VALUES (1)", "", true, std::nullopt, 2},
      {"-- c\nSELECT 1", "", true, std::nullopt, 2},
      {"/* c */ SELECT * FROM t", "", true, std::nullopt, 2},
      {"SELEC 1", "near \"SELEC\": syntax error", false, {}, 2},
      {"SELECT * FROM nope", "no such table: nope", false, {}, 2},
      {"UPDATE t SET name = 'z'", "", false, 2, 2},
      {"DELETE FROM t WHERE id = 99", "", false, 0, 2},
      {"WITH x AS (SELECT 1) DELETE FROM t WHERE id = 1", "", true, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    // Rebuilds the file for each case: SetUp creates table t and would clash with an existing one,
    // and an earlier DELETE would alter later row counts.
    TearDown();
    std::filesystem::remove(file_);
    SetUp();
    auto r = run(c.sql);
    if (!c.error.empty()) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r->is_select, c.is_select);
      EXPECT_EQ(r->rows_affected, c.rows_affected);
      EXPECT_FALSE(r->truncated);
      if (!c.is_select) {
        EXPECT_TRUE(r->columns.empty());
      }
    }
    EXPECT_EQ(count(), c.rows_left);
  }
}

// A write that yields rows is refused, and its change must not stay behind.
TEST_F(SqliteQuery, RefusedReturningLeavesDataUnchanged) {
  // SQLite has already made the change when it hands back the first RETURNING row, so refusing the
  // statement means undoing it. Reading the file after each refusal confirms that.
  auto r = run("INSERT INTO t VALUES (3, 'c') RETURNING id");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Execute returned results - did you mean to call query?");
  EXPECT_EQ(count(), 2);
  r = run("UPDATE t SET name = 'q' RETURNING id");
  ASSERT_FALSE(r);
  EXPECT_EQ(sqlite_rows(file_, "SELECT name FROM t ORDER BY id")[0][0], "a");
  r = run("DELETE FROM t WHERE id = 2 RETURNING id");
  ASSERT_FALSE(r);
  EXPECT_EQ(count(), 2);
  // Nothing returned: the statement completes and is reported.
  r = run("DELETE FROM t WHERE id = 42 RETURNING id");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->rows_affected, std::optional<std::uint64_t>(0));
  // Statements that cannot run inside a transaction still run.
  r = run("VACUUM");
  ASSERT_TRUE(r) << r.error();
}

// Another connection holding the write lock makes a write wait for it (up to
// five seconds) instead of failing at once.
TEST_F(SqliteQuery, WritesWaitForABusyDatabase) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would take none, and the insert
  // would not have to wait.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  auto r = run("INSERT INTO t VALUES (3, 'c')");
  // Join and close come before the ASSERT, because a failed ASSERT returns from the test and
  // destroying a thread that is still joinable ends the whole program. The join also ensures that
  // COMMIT is done before the handle is closed.
  release.join();
  sqlite3_close(other);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(count(), 3);
}

TEST(QueryResultJson, MembersInOrder) {
  QueryResult r;
  r.columns = {"id", "na\"me"};
  r.rows = {{"1", std::nullopt}, {"2", "x\ny"}};
  r.elapsed_ms = 7;
  r.is_select = true;
  r.truncated = true;
  // Missing values are written as null, not left out, both for a cell and for rows_affected. In
  // the raw literal, \n is a backslash and an n: the JSON escape of the real line break in the
  // cell.
  EXPECT_EQ(ipc::page_json(r),
            R"({"columns":["id","na\"me"],"rows":[["1",null],["2","x\ny"]],"rows_affected":null,)"
            R"("elapsed_ms":7,"is_select":true,"truncated":true})");
  QueryResult w;
  // This is 2^64 - 1, the largest count the type holds; it must be written in full, not rounded
  // through a double.
  w.rows_affected = 18446744073709551615u;
  EXPECT_EQ(ipc::page_json(w),
            R"({"columns":[],"rows":[],"rows_affected":18446744073709551615,"elapsed_ms":0,)"
            R"("is_select":false,"truncated":false})");
}

}  // namespace
}  // namespace pelto::zuvdb
