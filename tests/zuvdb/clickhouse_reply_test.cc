// How ClickHouse replies become results: the tab-separated reading, and the
// reply shapes of a scripted endpoint (rows that read like the server's
// exception after a 200 status, bodies over the limit, broken gzip, redirects) that a real server
// does not give on demand.

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "zuvdb/clickhouse.h"
#include "zuvdb/clickhouse_http.h"
#include "zuvdb/clickhouse_support.h"

namespace pelto::zuvdb {
namespace {

using testing_support::FakeClickHouse;
using testing_support::ScopedEnv;

using Rows = std::vector<Row>;
using Names = std::vector<std::string>;
const std::optional<std::string> kNull;

struct TableCase {
  std::string text;
  std::uint64_t cap;
  Names columns;
  Rows rows;
  bool truncated;
};

const TableCase kTableCases[] = {
    {"", 10, {}, {}, false},
    {"1\n1\n", 1, {"1"}, {{"1"}}, false},
    {"a\tb\n", 10, {"a", "b"}, {}, false},
    {"a\tb\n1\t2", 10, {"a", "b"}, {{"1", "2"}}, false},
    {"a\r\n1\r\n", 10, {"a"}, {{"1"}}, false},
    {"a\nx\r\ny", 10, {"a"}, {{"x"}, {"y"}}, false},
    // A carriage return not before a line feed stays.
    {"a\nx\ry\n", 10, {"a"}, {{"x\ry"}}, false},
    {"a\n\\N\n\\\\N\n\\t\n", 10, {"a"}, {{kNull}, {"\\N"}, {"\t"}}, false},
    {"\\N\n", 10, {"N"}, {}, false},
    // Every escape of the format stands for its character; any other
    // escaped character stands for itself.
    {"a\n\\0\\n\\r\\b\\f\\t\\'\\\\\\\n", 10, {"a"}, {{std::string("\0\n\r\b\f\t'\\\\", 9)}}, false},
    {"a\nbs\\bff\\f\n", 10, {"a"}, {{"bs\bff\f"}}, false},
    {"a\n\\q\\N\\\"\n", 10, {"a"}, {{"qN\""}}, false},
    {"a\tb\n\n", 10, {"a", "b"}, {{""}}, false},
    {"a\n1\n\n2\n", 10, {"a"}, {{"1"}, {""}, {"2"}}, false},
    {"a\nx\t\n", 10, {"a"}, {{"x", ""}}, false},
    {"a\n\t\t\n", 10, {"a"}, {{"", "", ""}}, false},
    {"a\n1\n2\n3\n", 1, {"a"}, {{"1"}}, true},
    {"a\n1\n", 1, {"a"}, {{"1"}}, false},
    {"a\n1\n", 0, {"a"}, {}, true},
    {"a\n", 0, {"a"}, {}, false},
};

TEST(ClickHouseTabSeparated, LinesFieldsEscapesAndCap) {
  for (const auto& k : kTableCases) {
    const auto t = parse_tab_separated(k.text, k.cap);
    EXPECT_EQ(t.columns, k.columns) << k.text;
    EXPECT_EQ(t.rows, k.rows) << k.text;
    EXPECT_EQ(t.truncated, k.truncated) << k.text;
  }
}

// With a types line, a compound value is kept as the server wrote it; other
// values are unescaped as without one.
TEST(ClickHouseTabSeparated, CompoundValuesKeepTheirText) {
  const std::string text =
      "a\tt\tm\ts\tn\n"
      "Array(String)\tTuple(String, UInt8)\tMap(String, String)\tString\tNullable(String)\n"
      "['it\\'s','a\\\\b']\t('x\\ty',1)\t{'k':'v\\'w'}\tp\\'q\\\\r\t\\N\n";
  const auto t = parse_tab_separated(text, 10, true);
  EXPECT_EQ(t.columns, (Names{"a", "t", "m", "s", "n"}));
  EXPECT_EQ(t.rows,
            (Rows{{"['it\\'s','a\\\\b']", "('x\\ty',1)", "{'k':'v\\'w'}", "p'q\\r", kNull}}));
  EXPECT_EQ(parse_tab_separated("a\nUInt8\n1\n2\n", 1, true).rows, Rows{{"1"}});
  EXPECT_TRUE(parse_tab_separated("a\nUInt8\n1\n2\n", 1, true).truncated);
  EXPECT_FALSE(parse_tab_separated("a\nUInt8\n", 0, true).truncated);
}

// What a reader made of a reply that came in the pieces `cuts` marks.
struct Streamed {
  Names columns;
  Rows rows;
  bool truncated = false;
  bool operator==(const Streamed&) const = default;
};

Streamed read_in_pieces(std::string_view text, std::uint64_t cap,
                        const std::vector<std::size_t>& cuts) {
  TabSeparatedReader reader(cap);
  std::size_t from = 0;
  bool wants_more = true;
  for (std::size_t i = 0; i <= cuts.size() && wants_more; ++i) {
    const std::size_t to = i < cuts.size() ? cuts[i] : text.size();
    wants_more = reader.read(text.substr(from, to - from));
    from = to;
  }
  reader.finish();
  Streamed out;
  auto table = std::move(reader).table();
  out.columns = std::move(table.columns);
  out.rows = std::move(table.rows);
  out.truncated = table.truncated;
  return out;
}

// A reply read as it streams gives what it gives in one piece, wherever the
// pieces end: inside a line ending, an escape, a character or a row that
// reads like the server's exception (a row like any other).
TEST(ClickHouseTabSeparated, SplitAnywhereAsItStreams) {
  const std::string kMissing = "Code: 60. DB::Exception: Table default.x doesn't exist\n";
  const std::string kMemory = "Code: 241, e.displayText() = DB::Exception: Memory limit\r\n";
  struct Case {
    std::string text;
    std::uint64_t cap;
    Streamed whole;
  };
  std::vector<Case> cases = {
      {"a\n1\n" + kMissing, 10, {{"a"}, {{"1"}, {kMissing.substr(0, kMissing.size() - 1)}}}},
      {"a\n1\n" + kMemory, 1, {{"a"}, {{"1"}}, true}},
      {"a\n1\n" + kMemory, 2, {{"a"}, {{"1"}, {kMemory.substr(0, kMemory.size() - 2)}}}},
      {"a\n1\n2\n" + kMemory, 1, {{"a"}, {{"1"}}, true}},
      {"a\n" + kMissing + "2\n", 10, {{"a"}, {{kMissing.substr(0, kMissing.size() - 1)}, {"2"}}}},
      {"\xC3\xA9\n\xE2\x9C\x93\xFF\t\xF0\x9F\x98\x80\n",
       10,
       {{"\xC3\xA9"}, {{"\xE2\x9C\x93\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}}}},
  };
  for (const auto& k : kTableCases)
    cases.push_back({k.text, k.cap, {k.columns, k.rows, k.truncated}});

  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.text) + " cap " + std::to_string(k.cap));
    ASSERT_EQ(read_in_pieces(k.text, k.cap, {}), k.whole);
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 0; cut <= k.text.size(); ++cut) {
      EXPECT_EQ(read_in_pieces(k.text, k.cap, {cut}), k.whole) << "cut at " << cut;
      every_byte.push_back(cut);
    }
    EXPECT_EQ(read_in_pieces(k.text, k.cap, every_byte), k.whole) << "one byte at a time";
  }
}

TEST(ClickHouseTabSeparated, PercentEncodedQueryValues) {
  EXPECT_EQ(percent_encode("app_db-1.x~"), "app_db-1.x~");
  EXPECT_EQ(percent_encode("a&b c=d+e/%#?"), "a%26b%20c%3Dd%2Be%2F%25%23%3F");
  EXPECT_EQ(percent_encode("é"), "%C3%A9");
}

class ClickHouseReplies : public ::testing::Test {
 protected:
  // One endpoint for the whole suite: starting it costs more than all requests.
  static void SetUpTestSuite() { fake_ = new FakeClickHouse(); }
  static void TearDownTestSuite() {
    delete fake_;
    fake_ = nullptr;
  }

  ClickHouseEndpoint endpoint(const std::string& scenario, const std::string& user = "u",
                              const std::string& password = "k") const {
    return {"http://127.0.0.1:" + std::to_string(fake_->port()) + "/", user, password, scenario};
  }
  // The echo scenario's answer as name → value (repeated names joined by "|").
  std::map<std::string, std::string> echo(const ClickHouseEndpoint& e, const std::string& sql) {
    auto r = clickhouse_query(e, sql, 1000);
    if (!r) throw std::runtime_error(r.error());
    std::map<std::string, std::string> out;
    for (const auto& row : r->rows) {
      auto& slot = out[row.at(0).value()];
      slot += (slot.empty() ? "" : "|") + row.at(1).value();
    }
    return out;
  }

  static FakeClickHouse* fake_;
};

FakeClickHouse* ClickHouseReplies::fake_ = nullptr;

TEST_F(ClickHouseReplies, WhatEachRequestCarries) {
  const auto read = echo(endpoint("echo & more db"), "SELECT 1");
  EXPECT_EQ(read.at("method"), "POST");
  EXPECT_EQ(read.at("path"), "/");
  // The server holds a reply back until the statement has ended, and stops a
  // read at the end of the block holding the row after the cap.
  EXPECT_EQ(read.at("query"),
            "database=echo%20%26%20more%20db&wait_end_of_query=1&max_result_rows=1001&"
            "result_overflow_mode=break");
  EXPECT_EQ(read.at("query:wait_end_of_query"), "1");
  EXPECT_EQ(read.at("query:max_result_rows"), "1001");
  EXPECT_EQ(read.at("query:database"), "echo & more db");
  EXPECT_EQ(read.at("header:x-clickhouse-user"), "u");
  EXPECT_EQ(read.at("header:x-clickhouse-key"), "k");
  EXPECT_EQ(read.at("header:accept-encoding"), "gzip");
  EXPECT_FALSE(read.contains("header:content-type"));
  EXPECT_FALSE(read.contains("header:expect"));
  EXPECT_EQ(read.at("body"), "SELECT 1\nFORMAT TabSeparatedWithNamesAndTypes");
  // Only the first line names columns; the echo rows come back as data.
  const auto key_empty = echo(endpoint("echo", "default", ""), "  with x as (select 1) select 2;");
  EXPECT_EQ(key_empty.at("header:x-clickhouse-key"), "");
  EXPECT_EQ(key_empty.at("header:x-clickhouse-user"), "default");
  EXPECT_EQ(key_empty.at("body"),
            "  with x as (select 1) select 2\nFORMAT TabSeparatedWithNamesAndTypes");
  // A write is sent as written and its reply is not read.
  auto write = clickhouse_query(endpoint("echo"), "INSERT INTO t VALUES (1)", 500);
  ASSERT_TRUE(write) << write.error();
  EXPECT_EQ(write->rows_affected, std::optional<std::uint64_t>(0));
  EXPECT_FALSE(write->is_select);
  EXPECT_TRUE(write->columns.empty());
  EXPECT_TRUE(write->rows.empty());
}

// A read is known by its first word after comments and parentheses; its
// format clause follows its last token, so that a closing semicolon or
// comment does not make it a second statement.
TEST_F(ClickHouseReplies, FormatClauseFollowsTheStatement) {
  const std::string kFormat = "\nFORMAT TabSeparatedWithNamesAndTypes";
  struct Case {
    std::string sql;
    std::optional<std::string> body;  // none: a write, sent as written
  };
  const Case cases[] = {
      {"select 1", "select 1"},
      {"select 1;", "select 1"},
      {"select 1 ;; \n\t", "select 1"},
      {"select 1; -- done", "select 1"},
      {"select 1 -- note", "select 1"},
      {"select 1 /* a; */ ; /* b */", "select 1"},
      {"select ';' -- x", "select ';'"},
      {"select '--;' ;", "select '--;'"},
      {"select 'it\\'s;' ;", "select 'it\\'s;'"},
      {"select 'a'';' ;", "select 'a'';'"},
      {"select `a;b`, \"c;\" from t;", "select `a;b`, \"c;\" from t"},
      {"select 1 /* unclosed ;", "select 1"},
      {"select 'unclosed;", "select 'unclosed;"},
      // Several statements stay several, for the server to refuse.
      {"select 1; select 2;", "select 1; select 2"},
      {"/* note */ select 1", "/* note */ select 1"},
      {"-- note\nselect 1", "-- note\nselect 1"},
      {"(select 1)", "(select 1)"},
      {" ( /* a */ ( -- b\n SHOW tables));", " ( /* a */ ( -- b\n SHOW tables))"},
      {"-- note\ninsert into t values (1);", std::nullopt},
      {"/* select 1 */ insert into t values (1)", std::nullopt},
      {"-- select 1", std::nullopt},
      {"/* unclosed select 1", std::nullopt},
      {"(", std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sql);
    auto r = clickhouse_query(endpoint("echo"), k.sql, 1000);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->is_select, k.body.has_value());
    if (!k.body) continue;
    std::string body;
    for (const auto& row : r->rows) {
      if (row.at(0) == "body") body = row.at(1).value();
    }
    EXPECT_EQ(body, *k.body + kFormat);
  }
}

// An account whose profile is read-only may change no setting: the server
// refuses the read's limits, and the read is sent again without them. Any
// other refusal is the statement's failure.
TEST_F(ClickHouseReplies, ReadOnlyProfileReadsWithoutSettings) {
  const auto read = echo(endpoint("readonly"), "SELECT 1");
  EXPECT_EQ(read.at("query"), "database=readonly");
  EXPECT_EQ(read.at("body"), "SELECT 1\nFORMAT TabSeparatedWithNamesAndTypes");
  auto write = clickhouse_query(endpoint("readonly"), "INSERT INTO t VALUES (1)", 0);
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error(),
            "Code: 164, e.displayText() = DB::Exception: Cannot insert into table in readonly "
            "mode, e.what() = DB::Exception\n");
}

TEST_F(ClickHouseReplies, ProxiesFromTheEnvironmentAreNotUsed) {
  const ScopedEnv environment({{"http_proxy", "http://127.0.0.1:1"},
                               {"HTTP_PROXY", "http://127.0.0.1:1"},
                               {"ALL_PROXY", "http://127.0.0.1:1"},
                               {"all_proxy", "http://127.0.0.1:1"},
                               {"NO_PROXY", ""},
                               {"no_proxy", ""}});
  EXPECT_EQ(echo(endpoint("echo"), "SELECT 1").at("method"), "POST");
}

TEST_F(ClickHouseReplies, Shapes) {
  const std::string url = "http://127.0.0.1:" + std::to_string(fake_->port()) + "/?database=";
  struct Case {
    std::string scenario;
    std::string sql;
    std::optional<std::string> error;  // none: succeeds with these
    Names columns;
    Rows rows;
  };
  // The body at the limit: the name line, the types line "String", this row.
  const std::string big(10 * 1024 * 1024 - 3 - 7, 'y');
  const Case cases[] = {
      {"gzip", "SELECT a, b", std::nullopt, {"a", "b"}, {{"1", kNull}}},
      {"crlf", "SELECT a, b", std::nullopt, {"a", "b"}, {{"1", "2"}, {""}, {"x", ""}}},
      {"empty", "SELECT 1", std::nullopt, {}, {}},
      {"not_utf8",
       "SELECT v",
       std::nullopt,
       {"v"},
       {{"a\xEF\xBF\xBD"
         "b"}}},
      {"at_limit", "SELECT x", std::nullopt, {"x"}, {{big}}},
      // A 200 reply is data to its last line, however that line reads: a
      // failure comes as an error status.
      {"mid_error",
       "SELECT n",
       std::nullopt,
       {"n"},
       {{"1"},
        {"2"},
        {"Code: 395, e.displayText() = DB::Exception: Value passed to 'throwIf' function is non "
         "zero, e.what() = DB::Exception"}}},
      // A row longer than the limit: the cap is not reached within it.
      {"oversized", "SELECT x", "response too big for into_string", {}, {}},
      {"oversized", "INSERT INTO t VALUES (1)", "response too big for into_string", {}, {}},
      {"oversized_error", "SELECT x", "ClickHouse error", {}, {}},
      {"broken_gzip_500", "SELECT x", "ClickHouse error", {}, {}},
      {"nope", "SELECT x", "unknown scenario\n", {}, {}},
  };
  for (const auto& k : cases) {
    auto r = clickhouse_query(endpoint(k.scenario), k.sql, 1000);
    if (k.error) {
      ASSERT_FALSE(r) << k.scenario;
      EXPECT_EQ(r.error(), *k.error) << k.scenario;
      continue;
    }
    ASSERT_TRUE(r) << k.scenario << ": " << r.error();
    EXPECT_EQ(r->columns, k.columns) << k.scenario;
    EXPECT_EQ(r->rows, k.rows) << k.scenario;
    EXPECT_TRUE(r->is_select);
    EXPECT_FALSE(r->rows_affected);
  }
  // Failures while reading a 200 reply's body: the client's text for them.
  for (const std::string scenario : {"broken_gzip", "cut"}) {
    auto r = clickhouse_query(endpoint(scenario), "SELECT x", 1000);
    ASSERT_FALSE(r) << scenario;
    EXPECT_FALSE(r.error().empty()) << scenario;
    EXPECT_EQ(r.error().find("Code:"), std::string::npos) << scenario;
  }
  auto bad_status = clickhouse_query(endpoint("status_999"), "SELECT x", 1000);
  ASSERT_FALSE(bad_status);
  EXPECT_TRUE(bad_status.error().starts_with(url + "status_999: ")) << bad_status.error();
}

// A reply is read only as far as the row after the cap: the rest of a reply
// over the body limit, or one that never ends, is not waited for. A row that
// reads like the server's exception is a row, also as the one after the cap.
TEST_F(ClickHouseReplies, ReadUpToTheRowAfterTheCap) {
  struct Case {
    std::string scenario;
    std::uint64_t cap;
    std::optional<std::string> error;  // none: the first `cap` rows, truncated
    bool truncated;
  };
  const Case cases[] = {
      {"many_rows", 1000, std::nullopt, true},
      {"many_rows", 0, std::nullopt, true},
      {"endless", 500, std::nullopt, true},
      {"endless_gzip", 500, std::nullopt, true},
      {"mid_error", 1, std::nullopt, true},
      {"mid_error", 2, std::nullopt, true},
      {"oversized", 0, "response too big for into_string", false},
  };
  for (const auto& k : cases) {
    const std::string what = k.scenario + " cap " + std::to_string(k.cap);
    auto r = clickhouse_query(endpoint(k.scenario), "SELECT n", k.cap);
    if (k.error) {
      ASSERT_FALSE(r) << what;
      EXPECT_EQ(r.error(), *k.error) << what;
      continue;
    }
    ASSERT_TRUE(r) << what << ": " << r.error();
    EXPECT_EQ(r->columns, Names{"n"}) << what;
    ASSERT_EQ(r->rows.size(), k.cap) << what;
    for (std::size_t i = 0; i < r->rows.size(); ++i) {
      EXPECT_EQ(r->rows[i], Row{std::to_string(i + 1)}) << what;
    }
    EXPECT_EQ(r->truncated, k.truncated) << what;
  }
  const Row exception = {
      "Code: 395, e.displayText() = DB::Exception: Value passed to 'throwIf' function is non "
      "zero, e.what() = DB::Exception"};
  auto third = clickhouse_query(endpoint("mid_error"), "SELECT n", 3);
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third->rows, (Rows{{"1"}, {"2"}, exception}));
  EXPECT_FALSE(third->truncated);
  auto first = clickhouse_query(endpoint("first_row_error"), "SELECT n", 1);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->rows, Rows{exception});
}

// Credentials go to the configured server only: a redirect is not followed,
// and a header value that could start another field is not sent.
TEST_F(ClickHouseReplies, CredentialsStayWithTheServer) {
  const std::string url = "http://127.0.0.1:" + std::to_string(fake_->port()) + "/?database=";
  auto redirect = clickhouse_query(endpoint("redirect"), "SELECT 1", 10);
  ASSERT_FALSE(redirect);
  EXPECT_EQ(redirect.error(), url +
                                  "redirect: Too Many Redirects: redirect (status 302) not "
                                  "followed: credentials are sent only to the configured server");
  struct Case {
    std::string user;
    std::string password;
    std::string field;
  };
  const Case cases[] = {
      {"u", "secret\r\nX-Injected: 1", "X-ClickHouse-Key"},
      {"u\nX-Injected: 1", "secret", "X-ClickHouse-User"},
      {"u", "s\x01", "X-ClickHouse-Key"},
      {"u", "s\xC3\xA9", "X-ClickHouse-Key"},
      {"u", std::string("s\0t", 3), "X-ClickHouse-Key"},
  };
  for (const auto& k : cases) {
    auto r = clickhouse_query(endpoint("echo", k.user, k.password), "SELECT 1", 10);
    ASSERT_FALSE(r) << k.field;
    EXPECT_EQ(r.error(), url + "echo: Bad Header: header field " + k.field +
                             " holds a character that cannot be sent");
  }
  // Tab and space are sendable.
  EXPECT_EQ(echo(endpoint("echo", "u", "a b\tc"), "SELECT 1").at("header:x-clickhouse-key"),
            "a b\tc");
}

// `connect` probes with "SELECT 1": its failure is the connection's failure.
TEST_F(ClickHouseReplies, ConnectProbes) {
  ConnectionConfig c;
  c.engine = Engine::ClickHouse;
  c.port = fake_->port();
  c.user = "";
  c.database = "echo";
  auto connection = connect(c);
  ASSERT_TRUE(connection) << connection.error();
  EXPECT_EQ(std::get<ClickHouseEndpoint>(connection->handle()),
            (ClickHouseEndpoint{"http://127.0.0.1:" + std::to_string(fake_->port()) + "/",
                                "default", "", "echo"}));
  c.database = "nope";
  EXPECT_EQ(connect(c).error(), "unknown scenario\n");
  c.database = "oversized_error";
  EXPECT_EQ(connect(c).error(), "ClickHouse error");
}

TEST(ClickHouseTransport, FailuresBeforeAnyReply) {
  struct Case {
    std::string base_url;
    std::string prefix;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/", "http://127.0.0.1:1/: Connection Failed: "},
      {"http://no-such-host.invalid:8123/", "http://no-such-host.invalid:8123/: Dns Failed: "},
      {"http://::1:8123/", "http://::1:8123/: Bad URL"},
  };
  for (const auto& k : cases) {
    auto r = clickhouse_query(ClickHouseEndpoint{k.base_url, "u", "secret", ""}, "SELECT 1", 1);
    ASSERT_FALSE(r) << k.base_url;
    EXPECT_TRUE(r.error().starts_with(k.prefix)) << r.error();
    EXPECT_EQ(r.error().find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace pelto::zuvdb
