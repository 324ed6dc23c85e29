/*
 * Drives connect, run_query, the catalog calls and the write calls against a live PostgreSQL
 * server, comparing rows, flags and exact error phrases. Tests prepare objects with run, alter
 * database-wide settings with admin and pass a connection from open or connect to the function
 * under test. Settings stored with ALTER DATABASE reach only sessions that start later, so the
 * order of admin and open matters. Two connection tests also set process environment variables
 * through ScopedEnv before they connect, to show that these have no influence.
 */
#include "zuvdb/postgres.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "commands/database_records.h"
#include "ipc/page_form.h"
#include "support/scoped_env.h"
#include "zuvdb/catalog.h"
#include "zuvdb/postgres_support.h"
#include "zuvdb/printers.h"
#include "zuvdb/test_support.h"
#include "zuvdb/writes.h"

namespace pelto::zuvdb {
namespace {

using testing_support::PostgresTest;
using testing_support::ScopedEnv;
using testing_support::TempDir;

using Rows = std::vector<Row>;
using Names = std::vector<std::string>;

// Tells whether a TCP connection to the port on the loopback address fails. A failure of another
// kind counts as refused too, including a socket that could not be made, since connect then fails
// on the bad descriptor.
bool port_refuses(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // This is the socket call, not the one that takes a ConnectionConfig: the global sockaddr type
  // in the arguments brings it in through argument-dependent lookup.
  const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
  close(fd);
  return refused;
}

class PostgresConnect : public PostgresTest {};

TEST_F(PostgresConnect, FailuresGiveTheClientsPhrase) {
  // The folder must outlive the loop below, because the case that uses it holds a reference to it.
  TempDir empty_socket_dir;
  struct Case {
    std::string what;
    std::function<void(ConnectionConfig&)> change;
    std::string error;
  };
  // The phrase shows the stage that failed. "db error" means the server answered and refused, here
  // without its own words, which query errors do append. "error connecting to server" means none
  // was reached; the host list falls here although its single address works, so the list is not
  // split and tried in turn. The password with a NUL cannot be sent, as the protocol ends strings
  // with that byte, and its explicit length of 3 keeps the NUL in.
  const Case cases[] = {
      {"wrong password", [](auto& c) { c.password += "x"; }, "db error"},
      {"missing database", [](auto& c) { c.database = "no_such_db"; }, "db error"},
      {"unknown user", [](auto& c) { c.user = "nobody"; }, "db error"},
      {"empty user", [](auto& c) { c.user = ""; }, "db error"},
      {"nothing listening", [](auto& c) { c.port = 1; }, "error connecting to server"},
      {"unknown host", [](auto& c) { c.host = "no-such-host.invalid"; },
       "error connecting to server"},
      {"socket folder without a socket",
       [&](auto& c) { c.host = empty_socket_dir.path().string(); }, "error connecting to server"},
      {"host list", [](auto& c) { c.host = "127.0.0.1,127.0.0.1"; }, "error connecting to server"},
      {"server asks for a password that is not set", [](auto& c) { c.password = ""; },
       "invalid configuration"},
      {"NUL in the password", [](auto& c) { c.password = std::string("p\0w", 3); },
       "error encoding message to server"},
  };
  for (const auto& k : cases) {
    // Each case edits a fresh copy, so changes do not add up.
    ConnectionConfig c = config();
    k.change(c);
    auto connection = connect(c);
    ASSERT_FALSE(connection) << k.what;
    EXPECT_EQ(connection.error(), k.error) << k.what;
  }
}

TEST_F(PostgresConnect, HostsPortsAndEngineNames) {
  struct Case {
    std::string what;
    std::function<void(ConnectionConfig&)> change;
  };
  // Each entry is another spelling of the same target, so all of them must end in the same
  // database as the same user.
  const Case cases[] = {
      {"numeric address", [](auto&) {}},
      {"empty host is 127.0.0.1", [](auto& c) { c.host = ""; }},
      {"host name", [](auto& c) { c.host = "localhost"; }},
      {"socket folder", [&](auto& c) { c.host = server_.socket_dir; }},
      {"engine pgsql", [](auto& c) { c.engine = parse_engine_name("pgsql").value(); }},
      {"engine postgresql", [](auto& c) { c.engine = parse_engine_name("postgresql").value(); }},
  };
  for (const auto& k : cases) {
    ConnectionConfig c = config();
    k.change(c);
    auto connection = connect(c);
    ASSERT_TRUE(connection) << k.what << ": " << connection.error();
    // The server itself is asked where the session landed; a successful connect alone would not
    // show that.
    auto r = run_query(*connection, "SELECT current_database(), current_user", 10);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->rows, (Rows{{database_, server_.user}})) << k.what;
  }
  // With no database the server takes the user's name.
  ConnectionConfig no_database = config();
  no_database.database = "";
  auto missing = connect(no_database);
  ASSERT_FALSE(missing);
  // This holds as long as the server has no database named after the test user.
  EXPECT_EQ(missing.error(), "db error");
  // Port 0 is 5432.
  if (port_refuses(5432)) {
    // The check runs only where nothing listens on 5432. With a server there, perhaps the test
    // server itself, the attempt could end differently.
    ConnectionConfig default_port = config();
    default_port.port = 0;
    EXPECT_EQ(connect(default_port).error(), "error connecting to server");
  }
}

// PG* variables and password files would send the connection elsewhere,
// change its settings or add a password; none of them is taken.
TEST_F(PostgresConnect, EnvironmentAndPasswordFilesChangeNothing) {
  TempDir home;
  const std::string passfile = home.file("pgpass");
  // The four wildcards match every host, port, database and user, so this line would supply the
  // right password to each connection made below.
  std::ofstream(passfile) << "*:*:*:*:" << server_.password << "\n";
  std::ofstream(home.file("pg_service.conf")) << "[x]\nhost=/nowhere\n";
  // libpq ignores a password file that others can read. Without this mode the file would be
  // skipped for that reason, and the test would prove nothing.
  chmod(passfile.c_str(), 0600);
  // Most values would break the connection or show up in the settings queried below; the statement
  // timeout, for one, would be a single millisecond. PGPASSWORD and PGPASSFILE instead lead to the
  // correct password, so that using either would make the last check connect.
  const ScopedEnv environment({
      {"PGHOST", "/nowhere"},
      {"PGHOSTADDR", "192.0.2.1"},
      {"PGPORT", "1"},
      {"PGUSER", "nobody"},
      {"PGDATABASE", "nowhere"},
      {"PGPASSWORD", server_.password},
      {"PGPASSFILE", passfile},
      {"PGOPTIONS", "-c search_path=elsewhere -c statement_timeout=1"},
      {"PGCLIENTENCODING", "LATIN1"},
      {"PGSSLMODE", "require"},
      {"PGGSSENCMODE", "require"},
      {"PGCHANNELBINDING", "require"},
      {"PGTARGETSESSIONATTRS", "read-only"},
      {"PGCONNECT_TIMEOUT", "1"},
      {"PGSYSCONFDIR", home.path().string()},
      {"HOME", home.path().string()},
  });
  // The three routes are a numeric address, a name to resolve and a socket folder.
  for (const std::string& host :
       {std::string("127.0.0.1"), std::string("localhost"), server_.socket_dir}) {
    ConnectionConfig c = config();
    c.host = host;
    auto connection = connect(c);
    ASSERT_TRUE(connection) << host << ": " << connection.error();
    auto r = run_query(*connection,
                       "SELECT current_user, current_database(), current_setting('search_path'), "
                       "current_setting('client_encoding'), current_setting('statement_timeout'), "
                       "current_setting('port')",
                       10);
    ASSERT_TRUE(r) << r.error();
    // These are the server's defaults: the "$user", public path and a timeout of 0, which means
    // none. The port shows that PGPORT was not followed.
    EXPECT_EQ(r->rows, (Rows{{server_.user, database_, "\"$user\", public", "UTF8", "0",
                              std::to_string(server_.port)}}))
        << host;
    // The view has one row for each backend, so filtering by the session's own pid tells whether
    // this connection is encrypted. It must not be, despite PGSSLMODE=require.
    auto tls =
        run_query(*connection, "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()", 10);
    ASSERT_TRUE(tls) << tls.error();
    EXPECT_EQ(tls->rows, (Rows{{"f"}})) << host;
  }
  // Neither PGPASSWORD nor the password file stands in for a missing password.
  ConnectionConfig no_password = config();
  // The environment is still in place here, with the right password on offer twice, so a
  // successful connection would show that one of the two was read.
  no_password.password = "";
  EXPECT_EQ(connect(no_password).error(), "invalid configuration");
}

// Variables that would change where a connection goes or how its values
// are rendered: with each of them set, the answers are those of a clean
// environment.
TEST_F(PostgresConnect, SessionIsTheSameWhateverTheEnvironment) {
  // Gives list_tables something to find, so that a session sent to another database or schema
  // would answer differently.
  run("CREATE TABLE t(i int)");
  TempDir home;
  std::ofstream(home.file("pg_service.conf"))
      << "[elsewhere]\nhost=/nowhere\nport=1\ndbname=nowhere\nuser=nobody\n"
      << "application_name=from-service\noptions=-c DateStyle=German\n";
  // Besides the settings, the probe renders a date and a timestamp: DateStyle changes the look of
  // both, TimeZone that of the second. TimeZone is the third column, which the check on clean
  // relies on.
  const std::string probe =
      "SELECT current_setting('application_name'), current_setting('DateStyle'), "
      "current_setting('TimeZone'), current_setting('geqo'), DATE '2024-01-02', "
      "TIMESTAMPTZ '2024-01-02 03:04:05+00'";
  // Opens a new connection on each call, as the environment could take effect when a session
  // starts. A failure comes back as a list holding just the error text, which differs from a full
  // set of answers and so fails the comparison with its reason visible.
  const auto answers = [&](const std::string& host) {
    ConnectionConfig c = config();
    c.host = host;
    auto connection = connect(c);
    if (!connection) return std::vector<std::string>{connection.error()};
    auto r = run_query(*connection, probe, 10);
    if (!r) return std::vector<std::string>{r.error()};
    std::vector<std::string> out;
    for (const auto& v : r->rows.at(0)) out.push_back(v.value_or("NULL"));
    // The table list joins the values as one JSON string, so a single comparison covers both.
    out.push_back(ipc::page_json(*list_tables(*connection)));
    return out;
  };
  const std::vector<std::string> hosts = {"127.0.0.1", server_.socket_dir};
  std::vector<std::vector<std::string>> clean;
  // The reference answers are taken before the loop below sets its variables, one set for each
  // host.
  for (const auto& host : hosts) clean.push_back(answers(host));
  // Guards the reference itself: had a clean connection failed, its list would have one element
  // and at(2) would throw, instead of two equal errors passing as a match.
  ASSERT_EQ(clean[0].at(2), clean[1].at(2));
  // The service entries point at the file written above by two different ways, or name a service
  // that does not exist, which libpq treats as an error. PGREQUIREPEER matters only on a socket,
  // one reason to try both hosts with each entry.
  const std::vector<ScopedEnv::Setting> hostile[] = {
      {{"PGSERVICE", "elsewhere"}, {"PGSERVICEFILE", home.file("pg_service.conf")}},
      {{"PGSERVICE", "elsewhere"}, {"PGSYSCONFDIR", home.path().string()}},
      {{"PGSERVICE", "no-such-service"}},
      {{"PGAPPNAME", "hostile"}},
      {{"PGDATESTYLE", "German, DMY"}},
      {{"PGTZ", "Pacific/Kiritimati"}},
      {{"PGOPTIONS", "-c DateStyle=SQL -c TimeZone=Asia/Kathmandu -c application_name=x"}},
      {{"PGGEQO", "off"}},
      {{"PGREQUIREPEER", "nobody"}},
      {{"PGSSLMODE", "require"}, {"PGREQUIRESSL", "1"}},
  };
  for (const auto& settings : hostile) {
    // Created inside the loop so that each group of settings is tested on its own.
    const ScopedEnv environment(settings);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
      EXPECT_EQ(answers(hosts[i]), clean[i]) << settings.front().first << " via " << hosts[i];
    }
  }
}

class PostgresQuery : public PostgresTest {};

TEST_F(PostgresQuery, StatementShapes) {
  run("CREATE TABLE t(id int PRIMARY KEY, x int)");
  run("CREATE TABLE u(id int PRIMARY KEY, y int)");
  run("INSERT INTO t VALUES (1, 0), (2, 0), (3, 0)");
  run("INSERT INTO u VALUES (1, 0), (2, 0)");
  struct Case {
    std::string sql;
    std::uint64_t cap;
    Names columns;
    Rows rows;
    // No value means that no count is reported, which differs from a count of 0.
    std::optional<std::uint64_t> affected;
    bool is_select;
    bool truncated;
  };
  const std::optional<std::uint64_t> none;
  // The cases run in order on one connection and build on each other: the INSERT adds the fourth
  // row that the later SELECT with cap 4 returns in full. Several results in one text are merged
  // under the first one's column names, so the row {"2", "3"} is wider than {"a"}. For two updates
  // the count is the last one's: 3 rows change in t and 2 in u, and 2 is reported. RETURNING turns
  // an INSERT into a read with rows and no count.
  const Case cases[] = {
      // The names of an empty result are not reported.
      {"SELECT id FROM t WHERE false", 500, {}, {}, none, true, false},
      {"SELECT 1 AS a; SELECT 2 AS b, 3 AS c", 500, {"a"}, {{"1"}, {"2", "3"}}, none, true, false},
      {"UPDATE t SET x = 1; UPDATE u SET y = 2", 500, {}, {}, 2, false, false},
      {"INSERT INTO t VALUES (4, 4) RETURNING id, x",
       500,
       {"id", "x"},
       {{"4", "4"}},
       none,
       true,
       false},
      {"SELECT id FROM t ORDER BY id", 0, {"id"}, {}, none, true, true},
      {"SELECT id FROM t ORDER BY id", 2, {"id"}, {{"1"}, {"2"}}, none, true, true},
      {"SELECT id FROM t ORDER BY id", 4, {"id"}, {{"1"}, {"2"}, {"3"}, {"4"}}, none, true, false},
      {"", 500, {}, {}, none, false, false},
      {"  \n ", 500, {}, {}, none, false, false},
      {"CREATE TABLE v(i int)", 500, {}, {}, 0, false, false},
      {"DELETE FROM t WHERE id = 99", 500, {}, {}, 0, false, false},
      // Text forms as the server writes them.
      {"select NULL::int AS n, true AS b, 1.50::numeric AS d, DATE '2024-01-02' AS day, "
       "'é✓'::text AS s, '\\x00ff'::bytea AS raw",
       500,
       {"n", "b", "d", "day", "s", "raw"},
       {{std::nullopt, "t", "1.50", "2024-01-02", "é✓", "\\x00ff"}},
       none,
       true,
       false},
      // Read by prefix: runs, changes data, reports no count.
      {"WITH gone AS (DELETE FROM u WHERE id = 1 RETURNING id) SELECT count(*) FROM gone",
       500,
       {"count"},
       {{"1"}},
       none,
       true,
       false},
  };
  const Connection c = open();
  for (const auto& k : cases) {
    auto r = run_query(c, k.sql, k.cap);
    ASSERT_TRUE(r) << k.sql << ": " << r.error();
    EXPECT_EQ(r->columns, k.columns) << k.sql;
    EXPECT_EQ(r->rows, k.rows) << k.sql;
    EXPECT_EQ(r->rows_affected, k.affected) << k.sql;
    EXPECT_EQ(r->is_select, k.is_select) << k.sql;
    // With four rows in the table, cap 2 truncates and cap 4 does not. Cap 0 keeps no rows but
    // still gives the column names.
    EXPECT_EQ(r->truncated, k.truncated) << k.sql;
  }
}

// A server error reads "db error" and the server's own words, other failures the
// client's phrase; the connection stays usable after
// a server error, and nothing of a failed text is reported.
TEST_F(PostgresQuery, FailuresAndWhatTheyLeave) {
  // The table stays empty throughout, which lets the count after each case show whether a failed
  // text left anything behind.
  run("CREATE TABLE t(id int PRIMARY KEY)");
  const Connection c = open();
  struct Case {
    std::string sql;
    std::string error;
  };
  // The text with two INSERTs runs as one implicit transaction, so the duplicate undoes the first
  // row as well. The length 23 is 8 characters, the NUL and 14 more; the text must be refused
  // whole, not cut at the NUL and sent as "SELECT 1". COPY switches the protocol to another mode,
  // which the client has to leave before the next query can work.
  const Case cases[] = {
      {"SELEC 1", "db error: syntax error at or near \"SELEC\""},
      {"SELECT * FROM missing", "db error: relation \"missing\" does not exist"},
      {"SELECT r.return_date FROM t r", "db error: column r.return_date does not exist"},
      {"SELECT 1 AS a; SELECT 1 / 0", "db error: division by zero"},
      {"INSERT INTO t VALUES (1); INSERT INTO t VALUES (1)",
       "db error: duplicate key value violates unique constraint \"t_pkey\"\n"
       "DETAIL: Key (id)=(1) already exists."},
      {std::string("SELECT 1\0; DROP TABLE t", 23), "error encoding message to server"},
      {"COPY t TO STDOUT", "unexpected message from server"},
      {"COPY t FROM STDIN", "unexpected message from server"},
  };
  for (const auto& k : cases) {
    auto r = run_query(c, k.sql, 500);
    ASSERT_FALSE(r) << k.sql;
    EXPECT_EQ(r.error(), k.error) << k.sql;
    // Runs on the same connection, so it fails if the error left unread messages or an open
    // transaction behind.
    auto after = run_query(c, "SELECT count(*) FROM t", 500);
    ASSERT_TRUE(after) << k.sql << ": " << after.error();
    EXPECT_EQ(after->rows, (Rows{{"0"}})) << k.sql;
  }
  // The server ending the session.
  auto end = run_query(c, "SELECT pg_terminate_backend(pg_backend_pid())", 500);
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error(), "db error: terminating connection due to administrator command");
  // The first failure still carried the server's parting message. From here on there is no server
  // to answer, so the client's own phrase appears.
  auto gone = run_query(c, "SELECT 1", 500);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "error communicating with the server");
}

// The server sends text in the client encoding; a statement that changes it
// makes the server send bytes that are not UTF-8.
TEST_F(PostgresQuery, ValuesThatAreNotUtf8FailTheStatement) {
  // In LATIN1 the é travels as the single byte E9, which is not valid UTF-8 when followed by the
  // end of the value.
  const std::string latin1 = "SET client_encoding TO 'LATIN1'; ";
  struct Case {
    std::string sql;
    std::uint64_t cap;
    std::optional<std::string> error;  // none: succeeds with no row kept
  };
  // Column numbers count from 0, so the é in b, the second column, is reported as column 1. A bad
  // column name fails earlier than a bad value, while the response itself is parsed, and so has
  // another phrase.
  const Case cases[] = {
      {latin1 + "SELECT 'ok' AS a, 'é' AS b", 500,
       "error retrieving column 1: error deserializing column 1"},
      {latin1 + "SELECT 'é' AS v UNION ALL SELECT 'x'", 500,
       "error retrieving column 0: error deserializing column 0"},
      // A dropped row is never read.
      {latin1 + "SELECT 'é' AS v", 0, std::nullopt},
      {latin1 + "SELECT 1 AS \"é\"", 500, "error parsing response from server"},
      // The server's error wins over a value read before it.
      {latin1 + "SELECT 'é' AS v; SELECT 1 / 0", 500, "db error: division by zero"},
  };
  for (const auto& k : cases) {
    // Each case gets its own session, because the changed encoding would otherwise last into the
    // next one.
    const Connection c = open();
    auto r = run_query(c, k.sql, k.cap);
    if (k.error) {
      ASSERT_FALSE(r) << k.sql;
      EXPECT_EQ(r.error(), *k.error) << k.sql;
    } else {
      ASSERT_TRUE(r) << k.sql << ": " << r.error();
      EXPECT_EQ(r->rows, Rows{});
      // The row was dropped without being decoded, yet it still counts as left out.
      EXPECT_TRUE(r->truncated);
    }
  }
}

// The handle's lock makes one connection safe to share: exchanges from
// several threads take turns and each gets its own answer.
TEST_F(PostgresQuery, OneHandleSharedByThreads) {
  const Connection c = open();
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // Each query asks for a number of its own: thread 2 in round 7 asks for 207. With 25
        // rounds the ranges of the threads never meet, so an answer that reached the wrong thread
        // is noticed.
        const std::string n = std::to_string(t * 100 + i);
        // The short sleep stretches each exchange so that the threads really compete for the
        // connection. pg_sleep returns void, which arrives as an empty string, hence the "" in the
        // expected row.
        auto r = run_query(c, "SELECT " + n + " AS n, pg_sleep(0.001)", 10);
        // Threads only add to an atomic counter, and the single assertion follows after the join.
        // The test for failure comes first, so the rows of a failed result are never touched.
        if (!r || r->rows != Rows{{n, ""}}) ++wrong;
      }
    });
  }
  // The threads use c and wrong by reference, so they must end before either goes out of scope.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

class PostgresCatalog : public PostgresTest {};

TEST_F(PostgresCatalog, TablesKeysColumnsIndexesDefinition) {
  run("CREATE SCHEMA archive");
  run("CREATE TABLE parent(a int, b text, PRIMARY KEY (a, b))");
  // A key over two columns, so that the way columns are paired with their references becomes
  // visible.
  run("CREATE TABLE orders(id int PRIMARY KEY, pa int NOT NULL, pb text, note varchar(20), "
      "CONSTRAINT orders_parent FOREIGN KEY (pa, pb) REFERENCES parent(a, b))");
  run("CREATE TABLE archive.orders(id int)");
  // The expected table list leaves this view out, whereas the MySQL catalog test expects its view
  // to be listed.
  run("CREATE VIEW v AS SELECT 1 AS one");
  run("CREATE UNIQUE INDEX orders_note ON orders(note)");
  run("CREATE INDEX orders_mixed ON orders(pb, lower(note), pa)");
  run("CREATE INDEX orders_expr ON orders(lower(note))");
  const Connection c = open();
  // archive.orders is outside the search path: its bare name reaches public's.
  EXPECT_EQ(list_tables(c), (Names{"orders", "parent"}));
  // Every pairing of the two columns with the two referenced columns.
  auto keys = list_foreign_keys(c);
  ASSERT_TRUE(keys) << keys.error();
  // Sorting by column and then by referenced column makes the comparison independent of the order
  // in which the catalog returns the pairs.
  std::sort(keys->begin(), keys->end(), [](const ForeignKey& x, const ForeignKey& y) {
    return std::tie(x.column, x.ref_column) < std::tie(y.column, y.ref_column);
  });
  EXPECT_EQ(*keys, (std::vector<ForeignKey>{{"orders", "pa", "parent", "a"},
                                            {"orders", "pa", "parent", "b"},
                                            {"orders", "pb", "parent", "a"},
                                            {"orders", "pb", "parent", "b"}}));
  EXPECT_EQ(list_columns(c, "parent"),
            (std::vector<ColumnInfo>{{"a", "integer", false, "PRI"}, {"b", "text", false, "PRI"}}));
  // Only the orders the server reads for the bare name (public's).
  EXPECT_EQ(list_columns(c, "orders"), (std::vector<ColumnInfo>{
                                           {"id", "integer", false, "PRI"},
                                           {"pa", "integer", false, ""},
                                           {"pb", "text", true, ""},
                                           {"note", "character varying", true, ""},
                                       }));
  // Sorted by name; expression key parts left out, an index of expressions only absent.
  EXPECT_EQ(list_indexes(c, "parent"), (std::vector<IndexInfo>{{"parent_pkey", true, {"a", "b"}}}));
  // orders_mixed was made on pb, lower(note) and pa and is reported as {"pb", "pa"}: the remaining
  // columns keep their order in the index, not the one in the table, where pa comes first.
  EXPECT_EQ(list_indexes(c, "orders"), (std::vector<IndexInfo>{
                                           {"orders_mixed", false, {"pb", "pa"}},
                                           {"orders_note", true, {"note"}},
                                           {"orders_pkey", true, {"id"}},
                                       }));
  // A key over two columns is shown by marking each of them, matching the PRI flags that
  // list_columns gives.
  EXPECT_EQ(table_definition(c, "parent"),
            "CREATE TABLE \"parent\" (\n    \"a\" integer NOT NULL PRIMARY KEY,\n"
            "    \"b\" text NOT NULL PRIMARY KEY\n);");
  // A table that does not exist.
  EXPECT_EQ(list_columns(c, "nope"), std::vector<ColumnInfo>{});
  // An unknown name is not an error here: the lists are empty and the definition has no columns.
  // The MySQL calls report an error for the same request.
  EXPECT_EQ(list_indexes(c, "nope"), std::vector<IndexInfo>{});
  EXPECT_EQ(table_definition(c, "nope"), "CREATE TABLE \"nope\" (\n\n);");
  // A column named like a key column in another case is no key column.
  run("CREATE TABLE cased(\"Id\" int PRIMARY KEY, id int)");
  // The quoted "Id" keeps its capital, while an unquoted id is folded to lower case, so the table
  // has two separate columns. A comparison that ignores case would mark both as PRI.
  EXPECT_EQ(list_columns(c, "cased"), (std::vector<ColumnInfo>{{"Id", "integer", false, "PRI"},
                                                               {"id", "integer", true, ""}}));
}

// A name in two schemas (a table in the search path, a view of the same name
// outside it): the catalogue describes the one the server reads for the bare
// name, as the grid's own query does, and nothing of the other.
TEST_F(PostgresCatalog, NameInTwoSchemasIsTheOneTheServerResolves) {
  run("CREATE SCHEMA legacy");
  run("CREATE TABLE rental(rental_id serial PRIMARY KEY, rental_date timestamp NOT NULL, "
      "inventory_id int NOT NULL, customer_id int NOT NULL, return_date timestamp, "
      "staff_id int NOT NULL, last_update timestamp NOT NULL DEFAULT now())");
  run("CREATE INDEX idx_rental_customer ON rental(customer_id)");
  // The columns differ from those of public.rental apart from rental_id, so a mixture of the two
  // would be easy to spot.
  run("CREATE TABLE legacy.rental_store(rental_id int PRIMARY KEY, amount numeric, "
      "paid boolean, note text, shop int, clerk int)");
  run("CREATE INDEX idx_legacy ON legacy.rental_store(shop)");
  // The view shares the bare name rental with the table, but sits in a schema outside the default
  // search path.
  run("CREATE VIEW legacy.rental AS SELECT * FROM legacy.rental_store");
  run("CREATE TABLE legacy.only_here(id int PRIMARY KEY, v text)");
  const Connection c = open();
  // serial is shorthand for an integer column with a sequence, so the catalog reports plain
  // integer.
  const std::vector<ColumnInfo> rental = {
      {"rental_id", "integer", false, "PRI"},
      {"rental_date", "timestamp without time zone", false, ""},
      {"inventory_id", "integer", false, ""},
      {"customer_id", "integer", false, ""},
      {"return_date", "timestamp without time zone", true, ""},
      {"staff_id", "integer", false, ""},
      {"last_update", "timestamp without time zone", false, ""},
  };
  EXPECT_EQ(list_columns(c, "rental"), rental);
  EXPECT_EQ(list_indexes(c, "rental"),
            (std::vector<IndexInfo>{{"idx_rental_customer", false, {"customer_id"}},
                                    {"rental_pkey", true, {"rental_id"}}}));
  auto ddl = table_definition(c, "rental");
  ASSERT_TRUE(ddl) << ddl.error();
  // One newline follows the opening line and one each of the seven columns, which makes 8. Columns
  // taken in from the view would raise the count.
  EXPECT_EQ(std::count(ddl->begin(), ddl->end(), '\n'), 8) << *ddl;
  // amount exists only on the legacy side.
  EXPECT_EQ(ddl->find("amount"), std::string::npos) << *ddl;
  // With the other schema first in the search path, the view is what the
  // server reads.
  admin("ALTER DATABASE " + database_ + " SET search_path = legacy, public");
  // A new connection is needed, because the changed search path applies to sessions started after
  // it was stored. The older c keeps its path and is used again at the end.
  const Connection moved = open();
  auto view = list_columns(moved, "rental");
  ASSERT_TRUE(view) << view.error();
  // The view passes on the six columns of rental_store, against seven in the public table.
  ASSERT_EQ(view->size(), 6u);
  // PostgreSQL does not carry NOT NULL or keys over to a view, so the same column is now nullable
  // and has no key mark.
  EXPECT_EQ(view->front(), (ColumnInfo{"rental_id", "integer", true, ""}));
  // The view has no indexes of its own, and those of the public table with the same name must not
  // be listed in their place.
  EXPECT_EQ(list_indexes(moved, "rental"), std::vector<IndexInfo>{});
  // A name in one schema only, outside the search path, answers as before.
  EXPECT_EQ(list_columns(c, "only_here"),
            (std::vector<ColumnInfo>{{"id", "integer", false, "PRI"}, {"v", "text", true, ""}}));
  EXPECT_EQ(list_indexes(c, "only_here"),
            (std::vector<IndexInfo>{{"only_here_pkey", true, {"id"}}}));
}

// The server's own catalog tables exist in every database and must stay out of the list. Having
// nothing to list is a success with an empty result, not an error.
TEST_F(PostgresCatalog, EmptyDatabase) {
  const Connection c = open();
  EXPECT_EQ(list_tables(c), Names{});
  EXPECT_EQ(list_foreign_keys(c), std::vector<ForeignKey>{});
}

class PostgresWrites : public PostgresTest {};

// A server that reads backslashes in literals as escapes would let a value
// end its own quotes; the session always reads them as plain characters.
TEST_F(PostgresWrites, BackslashesStayInsideTheirQuotes) {
  admin("ALTER DATABASE " + database_ + " SET standard_conforming_strings = off");
  run("CREATE TABLE keep(x int)");
  run("CREATE TABLE t(k text PRIMARY KEY, v text)");
  // The characters start with a backslash and a quote. Read with escapes, the doubled quote would
  // no longer protect the end of the literal, and the rest would run as a statement.
  const std::string hostile = "\\'; DROP TABLE keep; --";
  // Opened after the setting was stored, so the session would start with it off unless the
  // connection turns it on.
  const Connection c = open();
  EXPECT_EQ(run_query(c, "SHOW standard_conforming_strings", 1)->rows, (Rows{{"on"}}));
  EXPECT_EQ(insert_row(c, "t", {{"k", hostile}, {"v", "a\\"}}), 1u);
  EXPECT_EQ(update_cell(c, "t", "v", hostile, {{"k", hostile}}), 1u);
  // The catalog call puts the table name into its query as a literal too. A name that ends in a
  // backslash must simply match nothing.
  EXPECT_EQ(list_columns(c, "t\\")->size(), 0u);
  EXPECT_EQ(run("SELECT k, v FROM t").rows, (Rows{{hostile, hostile}}));
  // The count works only if keep is still there, so it shows that the value was stored as text and
  // not run.
  EXPECT_EQ(run("SELECT count(*) FROM keep").rows, (Rows{{"0"}}));
}

TEST_F(PostgresWrites, ByCompositeKey) {
  run("CREATE TABLE m(a int, b text, v text, PRIMARY KEY(a, b))");
  run("INSERT INTO m VALUES (1, 'x', 'one'), (1, 'y', 'two'), (2, 'x', 'three')");
  const Connection c = open();
  // Row (1, 'x') has the same a, so a count of 1 needs both parts of the key in the condition.
  EXPECT_EQ(update_cell(c, "m", "v", "TWO", {{"a", "1"}, {"b", "y"}}), 1u);
  EXPECT_EQ(update_cell(c, "m", "v", std::nullopt, {{"a", "2"}, {"b", "x"}}), 1u);
  // A key that matches nothing gives a count of 0, not an error, so callers have to look at the
  // number.
  EXPECT_EQ(update_cell(c, "m", "v", "same", {{"a", "9"}, {"b", "x"}}), 0u);
  // A key that matches several rows changes none of them.
  EXPECT_EQ(update_cell(c, "m", "v", "many", {{"a", "1"}}).error(),
            "Key matches 2 rows \u2014 nothing was changed");
  EXPECT_EQ(delete_row(c, "m", {{"a", "1"}}).error(),
            "Key matches 2 rows \u2014 nothing was changed");
  EXPECT_EQ(delete_row(c, "m", {{"a", "1"}, {"b", "x"}}), 1u);
  EXPECT_EQ(insert_row(c, "m", {{"a", "3"}, {"b", "q"}, {"v", std::nullopt}}), 1u);
  // The server's DETAIL line follows its message after a line break and names the columns and
  // values that clash.
  EXPECT_EQ(insert_row(c, "m", {{"a", "3"}, {"b", "q"}}).error(),
            "db error: duplicate key value violates unique constraint \"m_pkey\"\n"
            "DETAIL: Key (a, b)=(3, q) already exists.");
  // Values are passed as text and the server checks them against the column's type, so a bad
  // number is reported in the server's words. The last query shows that the row kept its key.
  EXPECT_EQ(update_cell(c, "m", "a", "not a number", {{"a", "3"}, {"b", "q"}}).error(),
            "db error: invalid input syntax for type integer: \"not a number\"");
  // Without key columns there is nothing to pick out a single row, so the delete is refused.
  EXPECT_EQ(delete_row(c, "m", {}).error(), "Table has no primary key \u2014 cannot delete safely");
  // Only the accepted writes show: (1, 'x') is gone, (3, 'q') was added once, and the refused
  // calls left no trace.
  EXPECT_EQ(run("SELECT a, b, v FROM m ORDER BY a, b").rows,
            (Rows{{"1", "y", "TWO"}, {"2", "x", std::nullopt}, {"3", "q", std::nullopt}}));
}

}  // namespace
}  // namespace pelto::zuvdb
