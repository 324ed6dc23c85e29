/*
 * Runs the client against a real ClickHouse server: connecting, querying, reading the catalog and
 * writing rows. Tests mostly prepare tables with the fixture's run(), then call the client
 * functions on a connection from open() or connect() and compare the whole result or the start of
 * the error text. Errors beginning with "Code: " are the server's own words, while the others are
 * made by the client. Several tests depend on the order of their statements, since later ones read
 * what earlier ones wrote.
 */
#include "zuvdb/clickhouse.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "zuvdb/catalog.h"
#include "zuvdb/clickhouse_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using testing_support::ClickHouseTest;

using Rows = std::vector<Row>;
using Names = std::vector<std::string>;
// SQL NULL in an expected row. It differs from an empty string and from the two-character text \N,
// and StatementShapes has all three in one row.
const std::optional<std::string> kNull;

class ClickHouseConnect : public ClickHouseTest {};

TEST_F(ClickHouseConnect, FailuresAndTheirTexts) {
  const std::string port = std::to_string(server_.port);
  // Client-made errors quote the request URL with only the database in its query, although a read
  // also sends limit settings there.
  const std::string query = "/?database=" + database_;
  struct Case {
    std::string what;
    // Edits a copy of a working configuration, so each case fails for the one setting it changes.
    std::function<void(ConnectionConfig&)> change;
    // Only the two ends of the error are compared, which leaves the system's own wording after
    // "Connection Failed: " or "Dns Failed: " open. An empty suffix matches every text.
    std::string prefix;  // of the error
    std::string suffix;
  };
  // The server's refusals end in the newline it sent, and the client's own errors have none. The
  // .invalid domain is reserved and never resolves. A bare ::1 is a bad URL because its colons
  // cannot be told from the one before the port.
  const Case cases[] = {
      {"wrong password", [](auto& c) { c.password += "x"; },
       "Code: 193, e.displayText() = DB::Exception: Wrong password for user pelto", "\n"},
      {"unknown database", [](auto& c) { c.database = "no_such_db"; },
       "Code: 81, e.displayText() = DB::Exception: Database no_such_db doesn't exist", "\n"},
      // An empty user is sent as "default", which may not connect from here.
      {"empty user", [](auto& c) { c.user = ""; },
       "Code: 195, e.displayText() = DB::Exception: User default is not allowed to connect", "\n"},
      {"nothing listening", [](auto& c) { c.port = 1; },
       "http://127.0.0.1:1" + query + ": Connection Failed: ", ""},
      {"unknown host", [](auto& c) { c.host = "no-such-host.invalid"; },
       "http://no-such-host.invalid:" + port + query + ": Dns Failed: ", ""},
      {"IPv6 address without brackets", [](auto& c) { c.host = "::1"; },
       "http://::1:" + port + query + ": Bad URL", ""},
      {"line break in the password", [](auto& c) { c.password += "\r\nX-Other: 1"; },
       "http://127.0.0.1:" + port + query +
           ": Bad Header: header field X-ClickHouse-Key holds a character that cannot be sent",
       ""},
  };
  for (const auto& k : cases) {
    ConnectionConfig c = config();
    k.change(c);
    auto connection = connect(c);
    ASSERT_FALSE(connection) << k.what;
    EXPECT_TRUE(connection.error().starts_with(k.prefix)) << k.what << ": " << connection.error();
    EXPECT_TRUE(connection.error().ends_with(k.suffix)) << k.what << ": " << connection.error();
    // Two cases append to the password, and searching for the original finds those longer forms
    // too. The account needs a non-empty password, because searching for an empty text succeeds at
    // position 0.
    EXPECT_EQ(connection.error().find(server_.password), std::string::npos) << k.what;
  }
}

TEST_F(ClickHouseConnect, EndpointFromTheSettings) {
  // Both names must give the same engine, and so the same endpoint.
  for (const std::string engine : {"clickhouse", "ch"}) {
    ConnectionConfig c = config();
    c.engine = parse_engine_name(engine).value();
    c.host = "";  // 127.0.0.1
    auto connection = connect(c);
    ASSERT_TRUE(connection) << engine << ": " << connection.error();
    const auto& endpoint = std::get<ClickHouseEndpoint>(connection->handle());
    EXPECT_EQ(endpoint,
              (ClickHouseEndpoint{"http://127.0.0.1:" + std::to_string(server_.port) + "/",
                                  server_.user, server_.password, database_}));
    // Asking the server shows that the database name took effect there and was not merely stored
    // in the endpoint.
    auto r = run_query(*connection, "SELECT currentDatabase() AS db", 10);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows, (Rows{{database_}}));
  }
  // No database: the user's default.
  auto plain = connect(server_.config());
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(run_query(*plain, "SELECT currentDatabase()", 10)->rows, (Rows{{"default"}}));
}

class ClickHouseQuery : public ClickHouseTest {};

TEST_F(ClickHouseQuery, StatementShapes) {
  run("CREATE TABLE t (id UInt32, s Nullable(String)) ENGINE = MergeTree ORDER BY id");
  struct Case {
    std::string sql;
    std::uint64_t cap;
    Names columns;
    Rows rows;
    bool is_select;
    bool truncated;
  };
  // The order matters. The read that finds no rows comes before the INSERT, the reads after it
  // count on its three rows, and "show tables" runs before u exists. With three rows, a cap of 1
  // truncates, a cap of 3 does not, and a cap of 0 returns no rows but still reports truncation.
  const Case cases[] = {
      {"SELECT 1", 1, {"1"}, {{"1"}}, true, false},
      // A read without rows still names its columns.
      {"SELECT id, s FROM t", 500, {"id", "s"}, {}, true, false},
      {"INSERT INTO t VALUES (1, 'a'), (2, NULL), (3, 'c\\td')", 500, {}, {}, false, false},
      {"SELECT id, s FROM t ORDER BY id",
       500,
       {"id", "s"},
       {{"1", "a"}, {"2", kNull}, {"3", "c\td"}},
       true,
       false},
      {"SELECT id FROM t ORDER BY id", 1, {"id"}, {{"1"}}, true, true},
      {"SELECT id FROM t ORDER BY id", 3, {"id"}, {{"1"}, {"2"}, {"3"}}, true, false},
      {"SELECT id FROM t ORDER BY id", 0, {"id"}, {}, true, true},
      {"SELECT 'a\\tb' AS `x\\ty`, NULL AS n, '\\\\N' AS bn, '' AS e, 'l\\nf' AS lf, 'é✓' AS u",
       10,
       {"x\ty", "n", "bn", "e", "lf", "u"},
       {{"a\tb", kNull, "\\N", "", "l\nf", "é✓"}},
       true,
       false},
      // Control characters the server writes as escapes come back as themselves.
      {"SELECT 'bs\\bff\\f' AS e, 'nul\\0cr\\r' AS n",
       10,
       {"e", "n"},
       {{"bs\bff\f", std::string("nul\0cr\r", 7)}},
       true,
       false},
      {"  show tables", 500, {"name"}, {{"t"}}, true, false},
      {"CREATE TABLE u (x UInt8) ENGINE = Memory", 500, {}, {}, false, false},
  };
  const Connection c = open();
  for (const auto& k : cases) {
    auto r = run_query(c, k.sql, k.cap);
    ASSERT_TRUE(r) << k.sql << ": " << r.error();
    EXPECT_EQ(r->columns, k.columns) << k.sql;
    EXPECT_EQ(r->rows, k.rows) << k.sql;
    EXPECT_EQ(r->is_select, k.is_select) << k.sql;
    EXPECT_EQ(r->truncated, k.truncated) << k.sql;
    // A write reports 0 rows even when it inserts three, as the INSERT above does, because the
    // count is not taken from the server. A read reports no count at all.
    EXPECT_EQ(r->rows_affected, k.is_select ? std::nullopt : std::optional<std::uint64_t>(0))
        << k.sql;
  }
}

TEST_F(ClickHouseQuery, ServerErrorsInItsOwnWords) {
  const Connection c = open();
  struct Case {
    std::string sql;
    std::string prefix;
  };
  const Case cases[] = {
      {"SELEC 1", "Code: 62, e.displayText() = DB::Exception: Syntax error"},
      {"SELECT * FROM missing",
       "Code: 60, e.displayText() = DB::Exception: Table " + database_ + ".missing doesn't exist"},
      // The format clause follows the last statement of several.
      {"SELECT 1; SELECT 2;",
       "Code: 62, e.displayText() = DB::Exception: Syntax error (Multi-statements"},
      {"DROP TABLE missing",
       "Code: 60, e.displayText() = DB::Exception: Table " + database_ + ".missing doesn't exist"},
      // Rows already sent with status 200, then the failure, within the cap.
      {"SELECT number, throwIf(number = 300000) FROM system.numbers",
       "Code: 395, e.displayText() = DB::Exception: Value passed to 'throwIf' function is non "
       "zero"},
  };
  for (const auto& k : cases) {
    // The cap has to lie beyond row 300000, where throwIf fails. With a small cap the same kind of
    // read would succeed with its first rows.
    auto r = run_query(c, k.sql, 1'000'000);
    ASSERT_FALSE(r) << k.sql;
    EXPECT_TRUE(r.error().starts_with(k.prefix)) << k.sql << ": " << r.error();
    // Checking the end as well shows that the message arrives whole, and the prefix shows that no
    // rows sent earlier are mixed in before it.
    EXPECT_TRUE(r.error().ends_with("e.what() = DB::Exception\n")) << k.sql << ": " << r.error();
  }
}

// A result far over the reply limit answers its first rows, as every other
// engine does; a failure that comes only after them is not waited for.
TEST_F(ClickHouseQuery, LargeResultsAnswerTheirFirstRows) {
  run("CREATE TABLE big (id UInt64, s String) ENGINE = MergeTree ORDER BY id");
  // A row such as "1234567", tab, "row 1234567" and newline takes 20 bytes, so the table comes to
  // nearly 58 million bytes, far more than the 10 MiB a reply body may hold.
  run("INSERT INTO big SELECT number, concat('row ', toString(number)) FROM system.numbers "
      "LIMIT 3000000");
  const Connection c = open();
  // The three sources are a large table, an endless stream, and an endless stream that fails at
  // number 300000, long after the 500 rows asked for.
  for (const std::string sql :
       {"SELECT * FROM big ORDER BY id",
        "SELECT number AS id, concat('row ', toString(number)) "
        "AS s FROM system.numbers",
        "SELECT number AS id, toString(throwIf(number = 300000)) AS s FROM system.numbers"}) {
    auto r = run_query(c, sql, 500);
    ASSERT_TRUE(r) << sql << ": " << r.error();
    EXPECT_EQ(r->columns, (Names{"id", "s"})) << sql;
    ASSERT_EQ(r->rows.size(), 500u) << sql;
    // Numbering starts at 0, so the 500th row holds 499.
    EXPECT_EQ(r->rows[499].at(0), "499") << sql;
    EXPECT_TRUE(r->truncated) << sql;
  }
  // The connection serves the next statement as usual.
  EXPECT_EQ(run_query(c, "SELECT count() FROM big", 10)->rows, (Rows{{"3000000"}}));
}

// Rows that read like the server's failure (as query and application logs
// hold them) are rows, first or after the cap; arrays and tuples keep the
// escapes of their quoted elements, so two different arrays never look alike.
TEST_F(ClickHouseQuery, RowsAreDataWhateverTheyReadLike) {
  run("CREATE TABLE log (id UInt32, msg String) ENGINE = MergeTree ORDER BY id");
  // Both messages are pasted into a quoted SQL literal below, so they must contain no quote or
  // backslash.
  const std::string first = "Code: 60. DB::Exception: Table default.x does not exist";
  const std::string later = "Code: 1001, e.displayText() = std::exception, e.what() = x";
  run("INSERT INTO log SELECT number + 1, multiIf(number = 0, '" + first + "', number = 500, '" +
      later + "', concat('line ', toString(number + 1))) FROM system.numbers LIMIT 600");
  const Connection c = open();
  // With a cap of 500, `later` is the row after the cap, which shows only that more rows exist.
  // With a cap of 1000 all 600 rows arrive, and it must be returned as data.
  for (const std::uint64_t cap : {500u, 1000u}) {
    auto r = run_query(c, "SELECT msg FROM log ORDER BY id", cap);
    ASSERT_TRUE(r) << cap << ": " << r.error();
    ASSERT_EQ(r->rows.size(), std::min<std::uint64_t>(cap, 600)) << cap;
    EXPECT_EQ(r->rows[0], Row{first}) << cap;
    EXPECT_EQ(r->rows[499], Row{"line 500"}) << cap;
    EXPECT_EQ(r->truncated, cap == 500) << cap;
    if (cap > 500) {
      EXPECT_EQ(r->rows[500], Row{later});
    }
  }
  // After C++ unescaping, the second element of a reaches the server as 'a\\b', a real backslash,
  // and that of b as 'a\b', a backspace. The reply must keep the two spellings apart.
  auto compound = run_query(
      c, "SELECT ['it\\'s', 'a\\\\b'] AS a, ['it\\'s', 'a\\b'] AS b, ('x\\ty', 1) AS t", 10);
  ASSERT_TRUE(compound) << compound.error();
  EXPECT_EQ(compound->rows, (Rows{{"['it\\'s','a\\\\b']", "['it\\'s','a\\b']", "('x\\ty',1)"}}));
}

// An account whose profile is read-only may change no setting: its reads
// are streamed and stop at the cap all the same, and its writes get the
// server's own refusal.
TEST_F(ClickHouseQuery, ReadOnlyAccountReadsWithinTheCap) {
  const char* reader = std::getenv("PELTO_TEST_CH_READER");
  if (reader == nullptr) GTEST_SKIP() << "no read-only account on the test server";
  // The ordinary account creates and fills the table, since the reader may only read.
  run("CREATE TABLE t (k UInt32, v String) ENGINE = MergeTree ORDER BY k");
  run("INSERT INTO t SELECT number, concat('row ', toString(number)) FROM system.numbers "
      "LIMIT 600");
  ConnectionConfig settings = config();
  // Only the user name changes, so the read-only account must have the same password as the
  // ordinary one.
  settings.user = reader;
  auto c = connect(settings);
  ASSERT_TRUE(c) << c.error();
  // The server refuses the limit settings for this account and the read is repeated without them.
  // Nothing then tells the server to stop, so for the endless second query the client itself has
  // to end the read.
  for (const std::string sql : {"SELECT v FROM t ORDER BY k",
                                "SELECT concat('row ', toString(number)) FROM system.numbers"}) {
    auto r = run_query(*c, sql, 500);
    ASSERT_TRUE(r) << sql << ": " << r.error();
    ASSERT_EQ(r->rows.size(), 500u) << sql;
    EXPECT_EQ(r->rows[499], Row{"row 499"}) << sql;
    EXPECT_TRUE(r->truncated) << sql;
  }
  auto few = run_query(*c, "SELECT v FROM t WHERE k < 2 ORDER BY k", 500);
  ASSERT_TRUE(few) << few.error();
  EXPECT_EQ(few->rows, (Rows{{"row 0"}, {"row 1"}}));
  EXPECT_FALSE(few->truncated);
  // A missing table is an ordinary failure and must come back as such, not be mistaken for the
  // refusal of settings.
  auto failed = run_query(*c, "SELECT * FROM no_such_table", 500);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().starts_with("Code: 60")) << failed.error();
  auto write = run_query(*c, "INSERT INTO t VALUES (1000, 'x')", 0);
  ASSERT_FALSE(write);
  EXPECT_TRUE(write.error().starts_with("Code: 164")) << write.error();
  // Counted through the ordinary account: still 600 rows, so the refused INSERT left nothing
  // behind.
  EXPECT_EQ(run("SELECT count() FROM t").rows, (Rows{{"600"}}));
}

// A value holding control characters is shown as its own bytes, and written
// back unchanged it stays the same bytes.
TEST_F(ClickHouseQuery, ControlCharactersRoundTrip) {
  run("CREATE TABLE t (k UInt8, v String) ENGINE = MergeTree ORDER BY k");
  // C++ halves the backslashes, so the server receives escapes such as \x08 and \0 and stores the
  // control characters themselves.
  run("INSERT INTO t VALUES (1, 'bs\\x08ff\\x0c\\ttab\\nlf\\rcr\\0nul\\\\bs\\'q')");
  const Connection c = open();
  auto shown = run_query(c, "SELECT v FROM t WHERE k = 1", 500);
  ASSERT_TRUE(shown) << shown.error();
  // The literal is split after \x08 and \x0c because a hex escape takes in every hex digit that
  // follows, and "ff" would join the first. The length of 25 is needed because the value contains
  // a NUL, where a plain C string would end.
  const std::string value(
      "bs\x08"
      "ff\x0c"
      "\ttab\nlf\rcr"
      "\0"
      "nul\\bs'q",
      25);
  ASSERT_EQ(shown->rows, (Rows{{value}}));
  // Only v is given, so k takes its default of 0, which the last query uses to find the copy. The
  // expected 0 is the count reported for a successful write here, not a sign that nothing was
  // inserted.
  ASSERT_EQ(insert_row(c, "t", {{"v", *shown->rows[0][0]}}), 0u);
  EXPECT_EQ(run("SELECT count() FROM t WHERE v = (SELECT v FROM t WHERE k = 1)").rows,
            (Rows{{"2"}}));
  // Comparing hex leaves no escaping between the stored bytes and the check.
  EXPECT_EQ(run("SELECT hex(v) FROM t WHERE k = 0").rows,
            run("SELECT hex(v) FROM t WHERE k = 1").rows);
}

class ClickHouseCatalog : public ClickHouseTest {};

TEST_F(ClickHouseCatalog, TablesColumnsDefinitionAndNoKeysOrIndexes) {
  run("CREATE TABLE events (id UInt64, name Nullable(String), tag "
      "LowCardinality(Nullable(String)), "
      "at DateTime) ENGINE = MergeTree ORDER BY id");
  run("CREATE TABLE b (x String) ENGINE = Memory");
  run("CREATE VIEW v AS SELECT 1 AS one");
  const Connection c = open();
  // The names come back sorted, not in order of creation, and the view is listed with the tables.
  EXPECT_EQ(list_tables(c), (Names{"b", "events", "v"}));
  // The flag is true for name, whose outermost type is Nullable, but false for tag, where Nullable
  // sits inside LowCardinality. The ORDER BY column id has the same empty last field as the rest.
  EXPECT_EQ(list_columns(c, "events"),
            (std::vector<ColumnInfo>{{"id", "UInt64", false, ""},
                                     {"name", "Nullable(String)", true, ""},
                                     {"tag", "LowCardinality(Nullable(String))", false, ""},
                                     {"at", "DateTime", false, ""}}));
  EXPECT_EQ(list_foreign_keys(c), std::vector<ForeignKey>{});
  EXPECT_EQ(list_indexes(c, "events"), std::vector<IndexInfo>{});
  // Asking for the indexes of a missing table succeeds with an empty list, whereas its columns and
  // definition give the server's error.
  EXPECT_EQ(list_indexes(c, "missing"), std::vector<IndexInfo>{});
  EXPECT_EQ(table_definition(c, "b"),
            "CREATE TABLE " + database_ + ".b ( x String) ENGINE = Memory");
  auto missing = list_columns(c, "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("Code: 60, ")) << missing.error();
  EXPECT_TRUE(table_definition(c, "missing").error().starts_with("Code: ")) << missing.error();
}

TEST_F(ClickHouseCatalog, EmptyDatabase) {
  const Connection c = open();
  // No tables is a successful empty list, not an error.
  EXPECT_EQ(list_tables(c), Names{});
  EXPECT_EQ(list_foreign_keys(c), std::vector<ForeignKey>{});
}

class ClickHouseWrites : public ClickHouseTest {};

// The server takes neither UPDATE nor DELETE statements, nor quoted text for
// a number: such writes fail in its words and change nothing.
TEST_F(ClickHouseWrites, WhatTheServerRefuses) {
  run("CREATE TABLE m (a UInt32, v String) ENGINE = MergeTree ORDER BY a");
  run("INSERT INTO m VALUES (1, 'one')");
  const Connection c = open();
  struct Case {
    std::string what;
    std::expected<std::uint64_t, std::string> result;
    std::string prefix;
  };
  // All four writes run in order while this array is built, before any result is checked. The
  // update without a key gets the client's own message, with no server code, while the other three
  // are refused by the server.
  const Case cases[] = {
      {"update", update_cell(c, "m", "v", "x", {{"a", "1"}}), "Code: 62, "},
      {"delete", delete_row(c, "m", {{"a", "1"}}), "Code: 62, "},
      {"insert text for a number", insert_row(c, "m", {{"a", "2"}, {"v", "two"}}), "Code: 53, "},
      {"update without a key", update_cell(c, "m", "v", "x", {}),
       "Table has no primary key \u2014 cannot edit safely"},
  };
  for (const auto& k : cases) {
    ASSERT_FALSE(k.result) << k.what;
    EXPECT_TRUE(k.result.error().starts_with(k.prefix)) << k.what << ": " << k.result.error();
  }
  // The row from the setup must be the only one and unchanged, which shows that none of the
  // refused writes had a partial effect.
  EXPECT_EQ(run("SELECT a, v FROM m").rows, (Rows{{"1", "one"}}));
}

}  // namespace
}  // namespace pelto::zuvdb
