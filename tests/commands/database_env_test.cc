/*
 * Checks how a site's `.env` becomes a connection, one step at a time: text to a map of keys, port
 * text to a number, site path to a folder name, then map and path to a config or to nothing. The
 * later tests take the same way through real files with read_env_file and ConnectionRegistry,
 * including files that must be turned down quickly and lookups that race with rebuilds. Where a
 * test is a table, a failing row prints its input.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "commands/database_registry.h"
#include "commands/env_file.h"
#include "os/file_read.h"
#include "support/hostile_files.h"
#include "zuvdb/printers.h"
#include "zuvdb/test_support.h"

namespace pelto::commands {
namespace {

using testing_support::kHostileFiles;
using testing_support::TempDir;
using testing_support::within_a_second;

// A line is split at its first equals sign, both sides are trimmed, and then one pair of matching
// quotes is taken off the value. The order matters: in `A="  inner  "` the spaces inside the
// quotes survive because trimming came first. Of two lines with the same key the later wins, and
// keys are case-sensitive.
TEST(EnvText, LinesKeysAndQuotes) {
  struct Case {
    std::string text;
    EnvMap expected;
  };
  // The parser knows no trailing comments, escapes, variables or values over several lines. So
  // `A="multi` keeps its unmatched quote, and the following `line"` is dropped for want of an
  // equals sign. Trimming covers Unicode spaces too, such as the em space and the no-break space
  // given here as bytes.
  const Case cases[] = {
      {"A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
      {"A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
      {"  A  =  spaced value  \n", {{"A", "spaced value"}}},
      {"\xE2\x80\x83"
       "A=\xC2\xA0x\xE3\x80\x80",
       {{"A", "x"}}},
      {"# comment\n\n   # indented comment\nA=1", {{"A", "1"}}},
      {"no equals sign\nA=1", {{"A", "1"}}},
      {"A=1 # not a comment", {{"A", "1 # not a comment"}}},
      {"A=x=y", {{"A", "x=y"}}},
      {"export A=1", {{"export A", "1"}}},
      {"A=1\nA=2", {{"A", "2"}}},
      {"a=1\nA=2", {{"a", "1"}, {"A", "2"}}},
      {"A=", {{"A", ""}}},
      {"=v", {{"", "v"}}},
      {"A=\"quoted\"", {{"A", "quoted"}}},
      {"A='single'", {{"A", "single"}}},
      {"A=\"", {{"A", "\""}}},
      {"A=''", {{"A", ""}}},
      {"A='mixed\"", {{"A", "'mixed\""}}},
      {"A=\"a\"b\"", {{"A", "a\"b"}}},
      {"A=\"  inner  \"", {{"A", "  inner  "}}},
      {"A=\"esc\\n\"", {{"A", "esc\\n"}}},
      {"A=${B}", {{"A", "${B}"}}},
      {"A=\"multi\nline\"", {{"A", "\"multi"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_env_text(c.text), c.expected) << c.text;
}

TEST(EnvText, PortNumbers) {
  struct Case {
    const char* text;
    // Nothing means the text is no port; 0 is a valid result and must stay distinct from it.
    std::optional<std::uint16_t> port;
  };
  // One leading plus and leading zeros are accepted, spaces are not. Numbers past 65535 are
  // refused, not wrapped: 65536 would otherwise become 0. The last case does not even fit into 64
  // bits.
  const Case cases[] = {
      {"5433", 5433},   {"+5433", 5433},
      {"0", 0},         {"00080", 80},
      {"65535", 65535}, {"65536", {}},
      {"-1", {}},       {"+", {}},
      {"", {}},         {"5432x", {}},
      {"++1", {}},      {" 1", {}},
      {"1.0", {}},      {"99999999999999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_port(c.text), c.port) << c.text;
}

TEST(EnvText, FolderNames) {
  struct Case {
    const char* path;
    const char* name;
  };
  // Trailing slashes and single dots are skipped, but a final `..` gives no name: it is not
  // resolved to the parent. `..a` is an ordinary name.
  const Case cases[] = {
      {"/Users/a/Sites/shop", "shop"},
      {"/Users/a/Sites/shop/", "shop"},
      {"/Users/a/Sites/shop//", "shop"},
      {"/s/shop/.", "shop"},
      {"/s/./shop", "shop"},
      {"relative/app", "app"},
      {"app", "app"},
      {"", ""},
      {"/", ""},
      {"/s/shop/..", ""},
      {".", ""},
      {"/s/..a", "..a"},
  };
  for (const auto& c : cases) EXPECT_EQ(folder_name(c.path), c.name) << c.path;
}

// The default site ends in `app`, the name that the two builders below expect by default.
std::optional<zuvdb::ConnectionConfig> config(const std::string& text,
                                              const std::string& site = "/s/app") {
  return config_from_env(parse_env_text(text), site);
}

// Leaves `file` at its default, so comparing whole configs also shows that a server connection
// gets no file path.
zuvdb::ConnectionConfig server(zuvdb::Engine engine, const char* host, std::uint16_t port,
                               const char* database, const char* user, const char* password,
                               const char* name = "app") {
  zuvdb::ConnectionConfig c;
  c.engine = engine;
  c.host = host;
  c.port = port;
  c.database = database;
  c.user = user;
  c.password = password;
  c.name = name;
  return c;
}

// Sets only the engine, file and name. A host, port or user carried over from the `.env` would
// therefore make the comparison fail.
zuvdb::ConnectionConfig sqlite(const char* file, const char* name = "app") {
  zuvdb::ConnectionConfig c;
  c.engine = zuvdb::Engine::Sqlite;
  c.file = file;
  c.name = name;
  return c;
}

TEST(EnvConfig, EnginesAndDefaults) {
  struct Case {
    std::string env;
    std::optional<zuvdb::ConnectionConfig> expected;
  };
  // A missing key takes the engine's default, but a host or user that is present and empty stays
  // empty: ClickHouse gets the user `default` only when DB_USERNAME is absent. The port differs:
  // empty or invalid text falls back to the default, so 65536 gives 5432 on Postgres, while 0 is
  // kept. An empty DB_DATABASE counts as missing for SQLite. Engine names ignore case, and `mysql
  // # local` is no engine because the parser keeps the comment in the value.
  const Case cases[] = {
      {"DB_CONNECTION=MySQL", server(zuvdb::Engine::Mysql, "127.0.0.1", 3306, "", "", "")},
      {"DB_CONNECTION=mariadb", server(zuvdb::Engine::Mysql, "127.0.0.1", 3306, "", "", "")},
      {"DB_CONNECTION=\"pgsql\"", server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=postgresql", server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=POSTGRES", server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=clickhouse",
       server(zuvdb::Engine::ClickHouse, "127.0.0.1", 8123, "", "default", "")},
      // The Kelvin sign lower-cases to k.
      {"DB_CONNECTION=clic\xE2\x84\xAAhouse",
       server(zuvdb::Engine::ClickHouse, "127.0.0.1", 8123, "", "default", "")},
      {"DB_CONNECTION=clickhouse\nDB_USERNAME=",
       server(zuvdb::Engine::ClickHouse, "127.0.0.1", 8123, "", "", "")},
      {"DB_CONNECTION=sqlsrv", std::nullopt},
      {"DB_CONNECTION=mysql # local", std::nullopt},
      {"export DB_CONNECTION=mysql", std::nullopt},
      {"DB_HOST=x", std::nullopt},
      {"DB_CONNECTION=", std::nullopt},
      {"  DB_CONNECTION  =  mysql  ", server(zuvdb::Engine::Mysql, "127.0.0.1", 3306, "", "", "")},
      {"DB_CONNECTION=sqlite\nDB_CONNECTION=pgsql",
       server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=mysql\nDB_HOST=\nDB_PORT=+5433\nDB_DATABASE=shop_db\nDB_USERNAME=u\nDB_"
       "PASSWORD=\"p w\"",
       server(zuvdb::Engine::Mysql, "", 5433, "shop_db", "u", "p w")},
      {"DB_CONNECTION=mysql\nDB_HOST=localhost\nDB_PORT=3307",
       server(zuvdb::Engine::Mysql, "localhost", 3307, "", "", "")},
      {"DB_CONNECTION=pgsql\nDB_PORT=-1",
       server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=pgsql\nDB_PORT=65536",
       server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=pgsql\nDB_PORT=5432x",
       server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=pgsql\nDB_PORT=+",
       server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=pgsql\nDB_PORT=",
       server(zuvdb::Engine::Postgres, "127.0.0.1", 5432, "", "", "")},
      {"DB_CONNECTION=mysql\nDB_PORT=0", server(zuvdb::Engine::Mysql, "127.0.0.1", 0, "", "", "")},
      {"DB_CONNECTION=mysql\nDB_PORT=00080",
       server(zuvdb::Engine::Mysql, "127.0.0.1", 80, "", "", "")},
      {"DB_CONNECTION=sqlite", sqlite("/s/app/database/database.sqlite")},
      {"DB_CONNECTION=sqlite\nDB_DATABASE=", sqlite("/s/app/database/database.sqlite")},
      {"DB_CONNECTION=sqlite\nDB_DATABASE=storage/app.db", sqlite("/s/app/storage/app.db")},
      {"DB_CONNECTION=sqlite\nDB_DATABASE=/tmp/x.db\nDB_HOST=h\nDB_PORT=1\nDB_USERNAME=u",
       sqlite("/tmp/x.db")},
  };
  for (const auto& c : cases) EXPECT_EQ(config(c.env), c.expected) << c.env;
}

TEST(EnvConfig, SqlitePathsAndNamesFollowTheSiteFolder) {
  // The trailing slash must not end up doubled in the path.
  EXPECT_EQ(config("DB_CONNECTION=sqlite", "/s/app/"), sqlite("/s/app/database/database.sqlite"));
  // With an empty site path a relative file stays as written, without a leading slash that would
  // make it absolute.
  EXPECT_EQ(config("DB_CONNECTION=sqlite\nDB_DATABASE=x.db", ""), sqlite("x.db", ""));
  EXPECT_EQ(config("DB_CONNECTION=mysql", "/Users/a/Sites/shop/")->name, "shop");
  // A path without a usable folder name still gives a connection, with an empty name.
  EXPECT_EQ(config("DB_CONNECTION=mysql", "/s/..")->name, "");
}

TEST(EnvFile, UnreadableOrInvalidFilesGiveNothing) {
  TempDir dir;
  EXPECT_TRUE(read_env_file(dir.path().string()).empty());  // no file
  std::filesystem::create_directory(dir.path() / ".env");
  EXPECT_TRUE(read_env_file(dir.path().string()).empty());  // a directory
  // The directory has to go before a file can take its name.
  std::filesystem::remove(dir.path() / ".env");
  // One bad byte voids the whole file, so even the valid DB_CONNECTION line before it is not used.
  std::ofstream(dir.path() / ".env") << "DB_CONNECTION=mysql\nDB_PASSWORD=\xFF\n";
  EXPECT_TRUE(read_env_file(dir.path().string()).empty());  // not UTF-8
  // Opening the stream again truncates the file, so the bad byte is gone. The new value is valid
  // UTF-8 beyond ASCII.
  std::ofstream(dir.path() / ".env") << "DB_CONNECTION=mysql\nDB_PASSWORD=s\xC3\xA9\n";
  EXPECT_EQ(read_env_file(dir.path().string()),
            (EnvMap{{"DB_CONNECTION", "mysql"}, {"DB_PASSWORD", "s\xC3\xA9"}}));
  EXPECT_EQ(read_env_file(dir.path().string() + "/"), read_env_file(dir.path().string()));
}

TEST(EnvFile, HostileFilesAreRefusedAtOnceAndLeaveTheOtherSitesIntact) {
  TempDir dir;
  std::vector<SiteEntry> sites;
  for (const auto& hostile : kHostileFiles) {
    const auto folder = dir.path() / hostile.name;
    std::filesystem::create_directory(folder);
    hostile.make(folder / ".env", os::kMaxFileReadBytes);
    // The time limit matters as much as the empty result: opening a FIFO that has no writer, for
    // one, can block for good.
    within_a_second(hostile.name,
                    [&] { EXPECT_TRUE(read_env_file(folder.string()).empty()) << hostile.name; });
    sites.push_back({hostile.name, folder.string()});
  }
  const auto good = dir.path() / "good";
  std::filesystem::create_directory(good);
  std::ofstream(good / ".env") << "DB_CONNECTION=sqlite\nDB_DATABASE=/tmp/good.db\n";
  // Put behind the first two hostile sites, so the rebuild has to get past them to reach it. This
  // needs at least two entries in kHostileFiles.
  sites.insert(sites.begin() + 2, {"good", good.string()});

  ConnectionRegistry registry;
  // A failed ASSERT leaves only this lambda, which is enough to guard the access to the first
  // element.
  within_a_second("rebuild", [&] {
    const auto infos = registry.rebuild(sites);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].key, "good");
  });
  EXPECT_EQ(registry.connection_by_key("good")->file, "/tmp/good.db");
  EXPECT_FALSE(registry.connection_by_key("fifo").has_value());
}

// Rebuilds and lookups from several threads: a lookup finds the whole old
// entry or the whole new one. (The ThreadSanitizer build runs this too.)
TEST(EnvFile, LookupsDuringRebuildsSeeWholeEntries) {
  TempDir dir;
  // Both lists use the key `app` but name different files, so a lookup has exactly two right
  // answers.
  std::vector<SiteEntry> lists[2];
  for (int i = 0; i < 2; ++i) {
    const auto folder = dir.path() / ("site" + std::to_string(i));
    std::filesystem::create_directory(folder);
    std::ofstream(folder / ".env") << "DB_CONNECTION=sqlite\nDB_DATABASE=/db/" << i << "\n";
    lists[i] = {{"app", folder.string()}};
  }
  ConnectionRegistry registry;
  // Filled before the readers start, because a lookup in an empty registry would count as torn.
  registry.rebuild(lists[0]);
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  // Atomic, since three threads add to it. The readers only count, and the check is made once they
  // have ended.
  std::atomic<int> torn{0};
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        const auto config = registry.connection_by_key("app");
        if (!config || (config->file != "/db/0" && config->file != "/db/1")) ++torn;
      }
    });
  }
  // Alternates between the two lists, so from the second round on each rebuild swaps the entry
  // under the readers.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(registry.rebuild(lists[i % 2]).size(), 1u);
  // Must come before the joins: the readers loop until they see it.
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace pelto::commands
