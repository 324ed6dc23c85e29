// An edit or a delete reads the rows its key can name, through the key's
// index, whatever the table's size and the key's type: the server's own
// counters of rows read (MariaDB's handler reads of the session, SQLite's
// virtual-machine steps of the statements run) stay far below the rows of
// the table.

#include <gtest/gtest.h>

#include <charconv>
#include <variant>

#include "zuvdb/mysql_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/sqlite_support.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using Written = std::expected<std::uint64_t, std::string>;

constexpr int kRows = 20000;
// Far below a read of the whole table, far above a read through the index.
constexpr std::uint64_t kFewReads = 1000;

struct Case {
  std::string what;
  std::string columns;           // the key's columns and the primary key, before "v TEXT"
  std::string key_values;        // a select list from seq (MariaDB) or i (SQLite)
  std::vector<std::string> key;  // the key's column names
  std::string tail = "";         // after the column list (SQLite)
};

// The key of row `n` (ordered by key) as a result shows it.
PairList shown_key(const Connection& c, const Case& k, int n) {
  std::string names;
  for (const auto& name : k.key) names += (names.empty() ? "" : ", ") + name;
  auto r = run_query(
      c, "SELECT " + names + " FROM t ORDER BY " + names + " LIMIT 1 OFFSET " + std::to_string(n),
      1);
  PairList pk;
  if (!r || r->rows.size() != 1) {
    ADD_FAILURE() << (r ? "no row" : r.error());
    return pk;
  }
  for (std::size_t i = 0; i < k.key.size(); ++i) pk.emplace_back(k.key[i], r->rows[0][i]);
  return pk;
}

class MysqlKeyReads : public testing_support::MysqlTest {
 protected:
  // Rows the session's handlers have read so far.
  static std::uint64_t rows_read(const Connection& c) {
    auto r = run_query(c,
                       "SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS "
                       "WHERE VARIABLE_NAME LIKE 'HANDLER_READ%'",
                       1);
    std::uint64_t n = 0;
    if (!r || r->rows.size() != 1 || !r->rows[0][0]) {
      ADD_FAILURE() << (r ? "no count" : r.error());
      return n;
    }
    const std::string& text = *r->rows[0][0];
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
  }
  // Rows read by `write` beyond the reading of the counters.
  template <class Write>
  static std::uint64_t reads_of(const Connection& c, const Write& write) {
    const std::uint64_t idle = rows_read(c);
    const std::uint64_t counted = rows_read(c) - idle;
    const std::uint64_t before = rows_read(c);
    write();
    return rows_read(c) - before - counted;
  }
};

TEST_F(MysqlKeyReads, EditAndDeleteReadThroughTheKey) {
  const Case cases[] = {
      {"an integer key", "k INT PRIMARY KEY, v TEXT", "seq", {"k"}},
      {"a text key", "k VARCHAR(20) PRIMARY KEY, v TEXT", "CONCAT('key-', seq)", {"k"}},
      {"a date-time key",
       "k DATETIME PRIMARY KEY, v TEXT",
       "'2024-01-01' + INTERVAL seq MINUTE",
       {"k"}},
      // read within a day either side of the time shown
      {"a time-stamp key",
       "k TIMESTAMP PRIMARY KEY, v TEXT",
       "'2001-01-01' + INTERVAL seq HOUR",
       {"k"}},
      {"a float key", "k FLOAT PRIMARY KEY, v TEXT", "seq + 0.5", {"k"}},
      {"a double key", "k DOUBLE PRIMARY KEY, v TEXT", "seq / 7e0", {"k"}},
      {"a binary key", "k VARBINARY(20) PRIMARY KEY, v TEXT", "CONCAT('key-', seq)", {"k"}},
      {"a composite key",
       "a INT, b VARCHAR(20), v TEXT, PRIMARY KEY (a, b)",
       "seq DIV 100, CONCAT('b', seq)",
       {"b", "a"}},
      {"a composite key with a double",
       "a VARCHAR(5), f DOUBLE, v TEXT, PRIMARY KEY (a, f)",
       "'x', seq * 1.1e0",
       {"a", "f"}},
  };
  const Connection c = open();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(run_query(c, "DROP TABLE IF EXISTS t", 0));
    ASSERT_TRUE(run_query(c, "CREATE TABLE t (" + k.columns + ")", 0));
    auto filled = run_query(
        c, "INSERT INTO t SELECT " + k.key_values + ", 'x' FROM seq_1_to_" + std::to_string(kRows),
        0);
    ASSERT_TRUE(filled) << filled.error();
    const PairList edited = shown_key(c, k, 7777);
    const PairList deleted = shown_key(c, k, 12345);
    EXPECT_LT(reads_of(c, [&] { EXPECT_EQ(update_cell(c, "t", "v", "y", edited), Written(1u)); }),
              kFewReads);
    EXPECT_LT(reads_of(c, [&] { EXPECT_EQ(delete_row(c, "t", deleted), Written(1u)); }), kFewReads);
    auto left = run_query(c, "SELECT COUNT(*), SUM(v = 'y') FROM t", 1);
    ASSERT_TRUE(left) << left.error();
    EXPECT_EQ(left->rows, (std::vector<Row>{{std::to_string(kRows - 1), "1"}}));
  }
}

class SqliteKeyReads : public testing_support::SqliteFile {
 protected:
  // Virtual-machine steps of every statement the connection finishes.
  static int on_trace(unsigned type, void* steps, void* statement, void*) {
    if (type == SQLITE_TRACE_PROFILE) {
      *static_cast<std::uint64_t*>(steps) += static_cast<std::uint64_t>(
          sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 0));
    }
    return 0;
  }
  template <class Write>
  static std::uint64_t steps_of(const Connection& c, const Write& write) {
    std::uint64_t steps = 0;
    sqlite3* db = std::get<SqliteHandle>(c.handle()).db();
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, on_trace, &steps);
    write();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return steps;
  }
};

TEST_F(SqliteKeyReads, EditAndDeleteReadThroughTheKey) {
  const Case cases[] = {
      {"a rowid key", "k INTEGER PRIMARY KEY, v TEXT", "i", {"k"}},
      {"an INT key of a strict table", "k INT PRIMARY KEY, v TEXT", "i", {"k"}, " STRICT"},
      {"a text key", "k TEXT PRIMARY KEY, v TEXT", "'key-' || i", {"k"}},
      {"a key without a type", "k PRIMARY KEY, v TEXT", "i", {"k"}},
      {"a key without a type, texts", "k PRIMARY KEY, v TEXT", "'key-' || i", {"k"}},
      {"a real key", "k REAL PRIMARY KEY, v TEXT", "i + 0.5", {"k"}},
      {"a key without rowid", "k TEXT PRIMARY KEY, v TEXT", "'key-' || i", {"k"}, " WITHOUT ROWID"},
      {"a composite key",
       "a INT, b TEXT, v TEXT, PRIMARY KEY (a, b)",
       "i / 100, 'b' || i",
       {"b", "a"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    run("DROP TABLE IF EXISTS t");
    run("CREATE TABLE t (" + k.columns + ")" + k.tail);
    run("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " +
        std::to_string(kRows) + ") INSERT INTO t SELECT " + k.key_values + ", 'x' FROM c");
    const Connection c = open();
    const PairList edited = shown_key(c, k, 7777);
    const PairList deleted = shown_key(c, k, 12345);
    EXPECT_LT(steps_of(c, [&] { EXPECT_EQ(update_cell(c, "t", "v", "y", edited), Written(1u)); }),
              kFewReads);
    EXPECT_LT(steps_of(c, [&] { EXPECT_EQ(delete_row(c, "t", deleted), Written(1u)); }), kFewReads);
    EXPECT_EQ(run("SELECT COUNT(*), SUM(v = 'y') FROM t").rows,
              (std::vector<Row>{{std::to_string(kRows - 1), "1"}}));
  }
}

}  // namespace
}  // namespace pelto::zuvdb
