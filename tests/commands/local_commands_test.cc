// The rows that run local work (blocking-pool jobs, the opener), the
// lifecycle rows that talk to the daemon socket directly, and the database
// rows with their connection registry.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "call_helper.h"
#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"

namespace pelto::commands {
namespace {

using nlohmann::json;
using testing::call;
namespace fs = std::filesystem;

// Calls commands by name with JSON arguments and compares the outcome text, which is JSON on
// success and a plain message on failure. The tests work through ctx_ and daemon_ from the base
// fixture. Those that need certain replies load a scenario into the fake daemon before calling,
// and local state such as git folders or a database is built in a temporary directory. The last
// test stops the daemon, so tests that need it must be defined above it.
class LocalCommands : public testing::SharedDaemon {};

// Creates missing parent folders first, so callers can name nested paths. Empty text still creates
// the file, and the temporary stream closes at the end of the statement, so the content is there
// for the next step.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Sets access and modification time alike. A failed assertion leaves only this helper, and the
// calling test goes on.
void set_mtime(const fs::path& path, time_t seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(LocalCommands, SiteActivityReadsGitMetadataOnTheBlockingPool) {
  testing::TempDir dir;
  const fs::path active = dir.path() / "active";
  const fs::path plain = dir.path() / "plain";
  write_file(active / ".git" / "HEAD", "ref: refs/heads/main\n");
  write_file(active / ".git" / "index", "");
  // Times are set after the writes, which would reset them. HEAD is at 1 s + 500000000 ns = 1500
  // ms and index at 1200 ms, so the expected 1500 is the newer of the two.
  set_mtime(active / ".git" / "HEAD", 1, 500000000);
  set_mtime(active / ".git" / "index", 1, 200000000);
  // Without a .git folder this path must be left out of the result.
  fs::create_directories(plain);

  // The active path is passed twice but must appear as one key.
  Outcome outcome = call(*ctx_, "site_activity",
                         json{{"paths", {active.string(), plain.string(), active.string()}}});
  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(json::parse(outcome.text), json({{active.string(), 1500}}));

  Outcome none = call(*ctx_, "site_activity", json{{"paths", json::array()}});
  EXPECT_EQ(none.text, "{}");
}

TEST_F(LocalCommands, PhpListWithoutRegistryIsEmpty) {
  Outcome outcome = call(*ctx_, "php_list", json::object());
  ASSERT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, "[]");
}

TEST_F(LocalCommands, OpenersRefuseWhatTheOpenerWouldMisread) {
  Outcome dash = call(*ctx_, "open_path", json{{"path", "-x"}});
  EXPECT_FALSE(dash.ok);
  EXPECT_EQ(dash.text, "refusing to open an argument that starts with '-'");
  Outcome nul = call(*ctx_, "open_url", json{{"url", std::string("http://a\0b", 10)}});
  EXPECT_EQ(nul.text, "nul byte found in provided data");
}

TEST_F(LocalCommands, LifecycleTalksToTheSocketDirectly) {
  daemon_->set_scenario(
      R"({"commands":{},"default":{"reply":{"ok":true,"data":{"message":"x"}}}})");
  EXPECT_EQ(call(*ctx_, "daemon_running", json::object()).text, "true");
  EXPECT_EQ(call(*ctx_, "start_daemon", json::object()).text, R"("already running")");
  // Counted after the first two calls, so that before + 1 covers only what restart_daemon sends.
  const std::size_t before = daemon_->requests().size();
  EXPECT_EQ(call(*ctx_, "restart_daemon", json::object()).text, R"("daemon restarted")");
  const auto requests = daemon_->requests();
  ASSERT_EQ(requests.size(), before + 1);
  EXPECT_EQ(requests.back(), R"({"cmd":"restart_daemon"})");
}

TEST_F(LocalCommands, DatabaseRowsUseTheRegistryThatDbConnectionsBuilds) {
  testing::TempDir dir;
  const fs::path site = dir.path() / "app";
  const fs::path file = dir.path() / "app.db";
  write_file(site / ".env", "DB_CONNECTION=sqlite\nDB_DATABASE=" + file.string() + "\n");
  // An empty file is a valid, empty SQLite database.
  write_file(file, "");
  daemon_->set_scenario(json({{"commands",
                               {{"list_sites",
                                 {{"reply",
                                   {{"ok", true},
                                    {"data",
                                     {{"sites",
                                       {{{"name", "app"},
                                         {"hostname", "app.test"},
                                         {"path", site.string()},
                                         {"document_root", site.string()},
                                         {"driver", "laravel"},
                                         {"php", "8.3"},
                                         {"secure", false},
                                         {"kind", "parked"}}}}}}}}}}}}})
                            .dump());

  // The daemon already reports the site, yet the key is unknown until db_connections has run. This
  // check must stay ahead of that call.
  EXPECT_EQ(call(*ctx_, "db_tables", json{{"key", "app"}}).text, "unknown connection app");

  Outcome connections = call(*ctx_, "db_connections", json::object());
  ASSERT_TRUE(connections.ok) << connections.text;
  const json infos = json::parse(connections.text);
  // Stops the test on an empty list, since indexing a const JSON array past its end is undefined.
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0]["key"], "app");
  EXPECT_EQ(infos[0]["engine"], "sqlite");

  // An integer primary key is filled in by SQLite, so the first row inserted without an id gets 1,
  // the key used by the update and delete below.
  Outcome created =
      call(*ctx_, "db_query",
           json{{"key", "app"}, {"sql", "create table t(id integer primary key, b text)"}});
  ASSERT_TRUE(created.ok) << created.text;
  EXPECT_EQ(call(*ctx_, "db_tables", json{{"key", "app"}}).text, R"(["t"])");
  // json::array keeps each column and value a pair. Plain braces would turn {{"b", "x"}} into an
  // object.
  Outcome inserted = call(
      *ctx_, "db_insert_row",
      json{{"key", "app"}, {"table", "t"}, {"values", json::array({json::array({"b", "x"})})}});
  EXPECT_EQ(inserted.text, "1");
  Outcome updated = call(*ctx_, "db_update_cell",
                         json{{"key", "app"},
                              {"table", "t"},
                              {"column", "b"},
                              {"value", nullptr},
                              {"pk", json::array({json::array({"id", "1"})})}});
  EXPECT_EQ(updated.text, "1");
  Outcome deleted =
      call(*ctx_, "db_delete_row",
           json{{"key", "app"}, {"table", "t"}, {"pk", json::array({json::array({"id", "1"})})}});
  EXPECT_EQ(deleted.text, "1");
  EXPECT_EQ(call(*ctx_, "db_columns", json{{"key", "nope"}, {"table", "t"}}).text,
            "unknown connection nope");

  // A daemon that answers with another payload.
  daemon_->set_scenario(
      R"({"commands":{"list_sites":{"reply":{"ok":true,"data":{"message":"x"}}}}})");
  // The reply is ok but carries a message instead of sites, which must be an error and not an
  // empty list.
  EXPECT_EQ(call(*ctx_, "db_connections", json::object()).text, "unexpected response");
}

// Last: the daemon goes away.
TEST_F(LocalCommands, ZDaemonRunningIsFalseOnceTheDaemonStops) {
  daemon_->stop();
  EXPECT_EQ(call(*ctx_, "daemon_running", json::object()).text, "false");
  Outcome sites = call(*ctx_, "list_sites", json::object());
  EXPECT_FALSE(sites.ok);
  // Only the prefix is compared, because a missing socket and a refusing one give different
  // reasons after it.
  EXPECT_TRUE(sites.text.starts_with("daemon unreachable: io: ")) << sites.text;
}

}  // namespace
}  // namespace pelto::commands
