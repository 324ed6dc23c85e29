/*
 * Exercises connecting, querying, catalog reads and row writes against a live server that speaks
 * the MySQL protocol, comparing rows, flags and error texts with literal expectations. A test
 * usually builds its tables through run, takes a connection from open, passes it to the function
 * under test and then reads the tables back. The connection tests start from config() and alter
 * single fields instead. Some expectations rest on MariaDB traits, such as the seq_1_to_501 table
 * and int(11) as a column type, so a server of another kind would need other values.
 */
#include "zuvdb/mysql.h"

#include <gtest/gtest.h>

#include "zuvdb/catalog.h"
#include "zuvdb/mysql_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using testing_support::MysqlTest;

using Rows = std::vector<Row>;

class MysqlConnect : public MysqlTest {};

TEST_F(MysqlConnect, FailuresKeepTheClientsWords) {
  struct Case {
    std::string what;
    ConnectionConfig config;
    std::string error_prefix;
  };
  ConnectionConfig wrong_password = config();
  // Appending to the real password makes a wrong one whatever the configured value is, while the
  // user name stays valid.
  wrong_password.password += "x";
  ConnectionConfig no_database = config();
  no_database.database = "no_such_db";
  ConnectionConfig closed_port = config();
  // This case needs a test host where nothing listens on port 1.
  closed_port.port = 1;
  ConnectionConfig empty_host = config();
  empty_host.host = "";
  ConnectionConfig port_zero = config();
  port_zero.port = 0;
  ConnectionConfig nul_password = config();
  // The explicit length keeps all four bytes: p, w, NUL, x. Built from the bare literal, the
  // string would stop at the NUL and hold just "pw", turning this into a second wrong-password
  // case.
  nul_password.password = std::string("pw\0x", 4);
  // The first word of the error tells how far the attempt got: MySqlError carries the server's own
  // code and SQLSTATE, IoError means no server was reached, DriverError comes from the client
  // side.
  const Case cases[] = {
      {"wrong password", wrong_password, "MySqlError { ERROR 1045 (28000): Access denied for user"},
      {"missing database", no_database,
       "MySqlError { ERROR 1049 (42000): Unknown database 'no_such_db' }"},
      {"nothing listening", closed_port, "IoError { "},
      {"empty host", empty_host, "IoError { "},
      {"port 0", port_zero, "IoError { "},
      {"NUL in password", nul_password, "DriverError { "},
  };
  for (const auto& c : cases) {
    auto connection = connect(c.config);
    ASSERT_FALSE(connection) << c.what;
    // Only the start is compared, because the rest varies with the setup: the 1045 text goes on to
    // name the user and the client host.
    EXPECT_TRUE(connection.error().starts_with(c.error_prefix))
        << c.what << ": " << connection.error();
    // Errors may be shown to users, so the real password must not occur in them. The wrong
    // password contains the real one, so this search would catch that being echoed too.
    EXPECT_EQ(connection.error().find(server_.password), std::string::npos) << c.what;
  }
}

// The first connection goes over TCP to the given port, also for
// "localhost"; a loopback server then moves the connection to its own socket.
TEST_F(MysqlConnect, LoopbackHostsReachThePortThenMoveToTheSocket) {
  for (const std::string host : {"localhost", "127.0.0.1"}) {
    ConnectionConfig c = config();
    c.host = host;
    auto connection = connect(c);
    ASSERT_TRUE(connection) << host << ": " << connection.error();
    // @@port identifies the server that was reached. PROCESSLIST shows a bare "localhost" for a
    // socket session, whereas a TCP session would have a client port after the host.
    auto r = run_query(*connection,
                       "SELECT @@port, HOST FROM information_schema.PROCESSLIST WHERE ID = "
                       "CONNECTION_ID()",
                       10);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows, (Rows{{std::to_string(server_.port), "localhost"}})) << host;
    // The client's view of the same fact, checked apart from what the server reports.
    EXPECT_TRUE(mysql_uses_socket(std::get<MysqlHandle>(connection->handle()))) << host;
  }
}

TEST_F(MysqlConnect, StaysOnTcpWhenTheSocketRefusesTheAccount) {
  // An account for 127.0.0.1 only, limited to one connection: the socket
  // attempt is refused twice over, and the job goes on over TCP.
  admin("DROP USER IF EXISTS 'tcp_only'@'127.0.0.1'");
  // Accounts belong to the whole server, not to the test's database, so one left by an aborted run
  // would make this statement fail if it were not dropped first. A socket session counts as host
  // localhost, which this account does not match.
  admin("CREATE USER 'tcp_only'@'127.0.0.1' IDENTIFIED BY 'pw' WITH MAX_USER_CONNECTIONS 1");
  admin("GRANT ALL ON `" + database_ + "`.* TO 'tcp_only'@'127.0.0.1'");
  ConnectionConfig c = config();
  c.user = "tcp_only";
  c.password = "pw";
  auto connection = connect(c);
  ASSERT_TRUE(connection) << connection.error();
  EXPECT_FALSE(mysql_uses_socket(std::get<MysqlHandle>(connection->handle())));
  // CURRENT_USER() returns the account the server matched, host part included, not the name the
  // client sent.
  auto r = run_query(*connection, "SELECT CURRENT_USER()", 10);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->rows, (Rows{{"tcp_only@127.0.0.1"}}));
  admin("DROP USER 'tcp_only'@'127.0.0.1'");
}

TEST_F(MysqlConnect, LocalInfileIsOff) {
  run("CREATE TABLE f(x TEXT)");
  auto c = open();
  auto r = run_query(c, "LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE f", 0);
  ASSERT_FALSE(r);
  // The failed load must not have stored a line before it stopped.
  EXPECT_EQ(run("SELECT COUNT(*) FROM f").rows, (Rows{{"0"}}));
}

class MysqlQuery : public MysqlTest {};

TEST_F(MysqlQuery, ReadsRenderValuesAsText) {
  run("CREATE TABLE v(id INT PRIMARY KEY, n VARCHAR(10), b BLOB, d DECIMAL(5,2), e VARCHAR(10))");
  // The byte ff can never occur in valid UTF-8, so the first BLOB cannot be shown as it is. The
  // second row holds an empty BLOB to keep empty apart from NULL.
  run("INSERT INTO v VALUES (1, NULL, x'61ff62', 1.50, '\xC3\xA9'), (2, 'x', x'', -3, "
      "'\xF0\x9F\x98\x80')");
  const auto r = run("SELECT id, n, b, d, e AS `é` FROM v ORDER BY id");
  EXPECT_EQ(r.columns, (std::vector<std::string>{"id", "n", "b", "d", "é"}));
  // The ff byte comes back as U+FFFD, the bytes EF BF BD. The literal is split before "b" because
  // b is a hex digit and would otherwise be read as part of the escape. NULL is std::nullopt and
  // the empty BLOB is "", while -3 gains the column's two decimals and reads "-3.00".
  EXPECT_EQ(r.rows, (Rows{{"1", std::nullopt,
                           "a\xEF\xBF\xBD"
                           "b",
                           "1.50", "\xC3\xA9"},
                          {"2", "x", "", "-3.00", "\xF0\x9F\x98\x80"}}));
  // The four-byte character in the second row needs utf8mb4 in both directions; MySQL's three-byte
  // utf8 cannot carry it.
  EXPECT_EQ(run("SELECT @@character_set_client, @@character_set_results").rows,
            (Rows{{"utf8mb4", "utf8mb4"}}));
  EXPECT_TRUE(r.is_select);
  EXPECT_FALSE(r.rows_affected);
  EXPECT_FALSE(r.truncated);
}

TEST_F(MysqlQuery, RowCapAndTheConnectionStaysUsable) {
  run("CREATE TABLE n(i INT PRIMARY KEY)");
  // The table gets 501 rows, one more than the largest cap used below.
  run("INSERT INTO n SELECT seq FROM seq_1_to_501");
  auto c = open();
  struct Case {
    int rows;
    std::uint64_t cap;
    std::size_t kept;
    bool truncated;
  };
  // truncated means that a row was left out, not that the cap was reached: 500 rows at cap 500 are
  // complete, 501 are not. A cap of 0 keeps nothing, yet still reports whether there was a row to
  // drop.
  const Case cases[] = {{500, 500, 500, false},
                        {501, 500, 500, true},
                        {0, 500, 0, false},
                        {1, 0, 0, true},
                        {3, 1, 1, true}};
  for (const auto& k : cases) {
    // Several in a row on one connection: a capped read must leave nothing behind.
    auto r =
        run_query(c, "SELECT i FROM n WHERE i <= " + std::to_string(k.rows) + " ORDER BY i", k.cap);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows.size(), k.kept) << k.rows << " rows, cap " << k.cap;
    EXPECT_EQ(r->truncated, k.truncated) << k.rows << " rows, cap " << k.cap;
  }
}

TEST_F(MysqlQuery, StatementShapes) {
  run("CREATE TABLE t(id INT PRIMARY KEY, v TEXT)");
  run("INSERT INTO t VALUES (1, 'a'), (2, 'b')");
  auto c = open();
  // A read-prefixed statement without a result set.
  auto into = run_query(c, "select 1 into @x", 500);
  ASSERT_TRUE(into) << into.error();
  EXPECT_TRUE(into->columns.empty());
  EXPECT_TRUE(into->rows.empty());
  // is_select is true although no result set came back, so it cannot be derived from the columns
  // or rows.
  EXPECT_TRUE(into->is_select);
  EXPECT_FALSE(into->rows_affected);

  auto update = run_query(c, "UPDATE t SET v = 'z'", 500);
  ASSERT_TRUE(update) << update.error();
  // Both values differ from 'z', so the count is 2 whether the server counts matched or changed
  // rows.
  EXPECT_EQ(update->rows_affected, std::optional<std::uint64_t>(2));
  EXPECT_FALSE(update->is_select);

  auto none = run_query(c, "DELETE FROM t WHERE id = 99", 500);
  ASSERT_TRUE(none) << none.error();
  // A write that touches nothing reports 0, which is distinct from the missing count of a read.
  EXPECT_EQ(none->rows_affected, std::optional<std::uint64_t>(0));

  // Leading blanks must not hide that this is a read.
  auto show = run_query(c, "  SHOW TABLES", 500);
  ASSERT_TRUE(show) << show.error();
  EXPECT_EQ(show->rows, (Rows{{"t"}}));

  auto bad = run_query(c, "SELEC 1", 500);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("MySqlError { ERROR 1064 (42000): You have an error"))
      << bad.error();
  auto missing = run_query(c, "SELECT * FROM nope", 500);
  ASSERT_FALSE(missing);
  // The server qualifies the table with its database, so the expected text includes the test's own
  // database name.
  EXPECT_EQ(missing.error(),
            "MySqlError { ERROR 1146 (42S02): Table '" + database_ + ".nope' doesn't exist }");
  // Only one statement per text: the second one never runs.
  auto two = run_query(c, "SELECT 1; DROP TABLE t", 500);
  EXPECT_FALSE(two);
  EXPECT_EQ(run("SELECT COUNT(*) FROM t").rows, (Rows{{"2"}}));
}

class MysqlCatalog : public MysqlTest {};

TEST_F(MysqlCatalog, TablesKeysColumnsIndexesDefinition) {
  run("CREATE TABLE parent(a INT, b INT, PRIMARY KEY(a, b))");
  // The foreign key lists (x, y) while index xy starts with y. InnoDB needs an index that begins
  // with the key's columns in their order, so it adds one of its own, which list_indexes must
  // report as well.
  run("CREATE TABLE child(id INT PRIMARY KEY, x INT NOT NULL, y INT, u VARCHAR(5) UNIQUE, "
      "KEY xy (y, x), FOREIGN KEY (x, y) REFERENCES parent(a, b))");
  run("CREATE VIEW v AS SELECT 1 AS one");
  const Connection c = open();
  EXPECT_EQ(list_tables(c), (std::vector<std::string>{"child", "parent", "v"}));
  // Columns pair up by position, x with a and y with b, giving one entry for each pair.
  EXPECT_EQ(list_foreign_keys(c), (std::vector<ForeignKey>{{"child", "x", "parent", "a"},
                                                           {"child", "y", "parent", "b"}}));
  // MUL marks a column that leads a non-unique index: y leads xy, and x leads the index added for
  // the foreign key.
  EXPECT_EQ(list_columns(c, "child"), (std::vector<ColumnInfo>{
                                          {"id", "int(11)", false, "PRI"},
                                          {"x", "int(11)", false, "MUL"},
                                          {"y", "int(11)", true, "MUL"},
                                          {"u", "varchar(5)", true, "UNI"},
                                      }));
  EXPECT_EQ(list_indexes(c, "child").value(),
            (std::vector<IndexInfo>{
                {"PRIMARY", true, {"id"}},
                {"u", true, {"u"}},
                {"xy", false, {"y", "x"}},
                {"x", false, {"x", "y"}},  // made for the foreign key
            }));
  auto ddl = table_definition(c, "parent");
  ASSERT_TRUE(ddl) << ddl.error();
  // Only the beginning is compared, since the engine and charset clauses at the end depend on the
  // server.
  EXPECT_TRUE(ddl->starts_with("CREATE TABLE `parent` (\n  `a` int(11) NOT NULL,")) << *ddl;
  // A view has no CREATE TABLE text, so asking for one is an error, although list_tables includes
  // the view.
  EXPECT_FALSE(table_definition(c, "v"));
  auto missing = list_columns(c, "nope");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("MySqlError { ERROR 1146 (42S02)")) << missing.error();
  EXPECT_FALSE(list_indexes(c, "nope"));
}

TEST_F(MysqlCatalog, WithoutADatabase) {
  auto c = connect(server_.config());
  ASSERT_TRUE(c) << c.error();
  auto tables = list_tables(*c);
  ASSERT_FALSE(tables);
  EXPECT_EQ(tables.error(), "MySqlError { ERROR 1046 (3D000): No database selected }");
  // Unlike list_tables, this call answers with an empty list when no database is selected.
  EXPECT_EQ(list_foreign_keys(*c), std::vector<ForeignKey>{});
}

class MysqlWrites : public MysqlTest {};

// A session whose sql_mode holds NO_BACKSLASH_ESCAPES reads a backslash in a
// literal as itself: values are quoted for the mode the session is in.
TEST_F(MysqlWrites, BackslashesFollowTheSessionsMode) {
  run("CREATE TABLE keep(x INT)");
  run("CREATE TABLE t(k VARCHAR(40) PRIMARY KEY, v VARCHAR(40))");
  // Each value strains the quoting. A lone backslash left bare would swallow the closing quote in
  // the usual mode, and a quote escaped with a backslash would end the literal under
  // NO_BACKSLASH_ESCAPES. The last value would then drop the table keep.
  const std::vector<std::string> values = {"back\\slash", "\\", "\\'", "it's",
                                           "\\'; DROP TABLE keep; --"};
  for (const std::string mode : {"NO_BACKSLASH_ESCAPES", ""}) {
    SCOPED_TRACE(mode);
    run("DELETE FROM t");
    const Connection c = open();
    // The mode changes after the connection is open, so the quoting has to follow the live
    // session.
    ASSERT_TRUE(run_query(c, "SET SESSION sql_mode = '" + mode + "'", 0));
    for (std::size_t i = 0; i < values.size(); ++i) {
      // The row starts with a NULL v, so the update that follows really changes it. That update
      // uses the same value in SET and in WHERE, testing both places.
      EXPECT_EQ(insert_row(c, "t", {{"k", values[i]}, {"v", std::nullopt}}), 1u) << i;
      EXPECT_EQ(update_cell(c, "t", "v", values[i], {{"k", values[i]}}), 1u) << i;
    }
    auto read = run_query(c, "SELECT k, v FROM t", 100);
    ASSERT_TRUE(read) << read.error();
    // The server sorts by collation, not by bytes, so both sides are sorted here before they are
    // compared.
    std::sort(read->rows.begin(), read->rows.end());
    std::vector<std::string> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    Rows expected;
    for (const auto& v : sorted) expected.push_back({v, v});
    EXPECT_EQ(read->rows, expected);
    EXPECT_EQ(delete_row(c, "t", {{"k", values[0]}}), 1u);
  }
  // This query would fail if one of the values had broken out of its quotes and dropped the table.
  EXPECT_EQ(run("SELECT COUNT(*) FROM keep").rows, (Rows{{"0"}}));
}

// The statements the writes send are built for the mode the session is in
// when they are built, not for the engine's usual one.
TEST_F(MysqlWrites, StatementsFollowTheSessionsMode) {
  const Connection c = open();
  struct Case {
    std::string mode;
    std::string literal;
  };
  // The value is the three characters a\b. The usual mode needs its backslash doubled, the other
  // takes it as it is. Going back to the first mode on the same connection would expose a mode
  // remembered from an earlier call.
  const Case cases[] = {{"", "'a\\\\b'"}, {"NO_BACKSLASH_ESCAPES", "'a\\b'"}, {"", "'a\\\\b'"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.mode);
    ASSERT_TRUE(run_query(c, "SET SESSION sql_mode = '" + k.mode + "'", 0));
    // This test creates no table t, so the builders must produce their text without needing the
    // table to exist.
    EXPECT_EQ(update_statement(c, "t", "v", "a\\b", {{"k", "a\\b"}}),
              "UPDATE `t` SET `v` = " + k.literal + " WHERE `k` = " + k.literal);
    EXPECT_EQ(delete_statement(c, "t", {{"k", "a\\b"}}),
              "DELETE FROM `t` WHERE `k` = " + k.literal);
    EXPECT_EQ(insert_statement(c, "t", {{"k", "a\\b"}}),
              "INSERT INTO `t` (`k`) VALUES (" + k.literal + ")");
  }
}

// A key that matches several rows (a table without a primary key, or a
// column the page took for one) changes none of them.
TEST_F(MysqlWrites, KeyMatchingSeveralRowsChangesNothing) {
  // MyISAM has no transactions: a write that is made first and rolled back on a bad count would
  // pass on InnoDB and leave its changes here.
  for (const std::string engine : {"InnoDB", "MyISAM"}) {
    SCOPED_TRACE(engine);
    run("DROP TABLE IF EXISTS m");
    run("CREATE TABLE m(a INT, v TEXT) ENGINE = " + engine);
    run("INSERT INTO m VALUES (1, 'x'), (1, 'x'), (2, 'y'), (NULL, 'n'), (NULL, 'n')");
    const Connection c = open();
    struct Case {
      std::string what;
      std::expected<std::uint64_t, std::string> result;
      std::expected<std::uint64_t, std::string> expected;
    };
    // The calls run while the array is built, from top to bottom, so "delete one" finds the 'Y'
    // that "update one" wrote. Setting 'x' on rows that already hold 'x' changes 0 rows, so the
    // refusal has to rest on matched rows. A NULL key must match NULLs, which a plain = would
    // never do.
    const Case cases[] = {
        {"update two", update_cell(c, "m", "v", "z", {{"a", "1"}}),
         std::unexpected("Key matches 2 rows \u2014 nothing was changed")},
        {"update two to the same value", update_cell(c, "m", "v", "x", {{"a", "1"}}),
         std::unexpected("Key matches 2 rows \u2014 nothing was changed")},
        {"delete two NULL keys", delete_row(c, "m", {{"a", std::nullopt}}),
         std::unexpected("Key matches 2 rows \u2014 nothing was changed")},
        {"update one", update_cell(c, "m", "v", "Y", {{"a", "2"}}), 1u},
        {"update none", update_cell(c, "m", "v", "Y", {{"a", "9"}}), 0u},
        {"delete one", delete_row(c, "m", {{"a", "2"}, {"v", "Y"}}), 1u},
    };
    for (const auto& k : cases) EXPECT_EQ(k.result, k.expected) << k.what;
    EXPECT_EQ(run("SELECT a, v FROM m ORDER BY a, v").rows,
              (Rows{{std::nullopt, "n"}, {std::nullopt, "n"}, {"1", "x"}, {"1", "x"}}));
  }
}

TEST_F(MysqlWrites, ByCompositeKey) {
  run("CREATE TABLE m(a INT, b VARCHAR(5), v TEXT, PRIMARY KEY(a, b))");
  run("INSERT INTO m VALUES (1, 'x', 'one'), (1, 'y', 'two'), (2, 'x', 'three')");
  const Connection c = open();
  // Row (1, 'x') shares the first half of the key, so a count of 1 shows that both halves are
  // compared.
  EXPECT_EQ(update_cell(c, "m", "v", "TWO", {{"a", "1"}, {"b", "y"}}), 1u);
  EXPECT_EQ(update_cell(c, "m", "v", std::nullopt, {{"a", "2"}, {"b", "x"}}), 1u);
  EXPECT_EQ(update_cell(c, "m", "v", "same", {{"a", "9"}, {"b", "x"}}), 0u);
  EXPECT_EQ(delete_row(c, "m", {{"a", "1"}, {"b", "x"}}), 1u);
  EXPECT_EQ(insert_row(c, "m", {{"a", "3"}, {"b", "q"}, {"v", std::nullopt}}), 1u);
  auto duplicate = insert_row(c, "m", {{"a", "3"}, {"b", "q"}});
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error(),
            "MySqlError { ERROR 1062 (23000): Duplicate entry '3-q' for key 'PRIMARY' }");
  // An empty key would mean a statement without a condition, so it is refused with a message
  // instead of a count.
  EXPECT_EQ(update_cell(c, "m", "v", "x", {}).error(),
            "Table has no primary key \u2014 cannot edit safely");
  EXPECT_EQ(run("SELECT a, b, v FROM m ORDER BY a, b").rows,
            (Rows{{"1", "y", "TWO"}, {"2", "x", std::nullopt}, {"3", "q", std::nullopt}}));
}

}  // namespace
}  // namespace pelto::zuvdb
