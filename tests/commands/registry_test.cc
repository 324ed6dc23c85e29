// The table holds every command the page may call, each once; three run on
// the calling thread, every other one as a task.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "commands/command_table.h"
#include "commands/context.h"
#include "commands/invoke.h"
#include "commands/row.h"

namespace pelto::commands {
namespace {

// clang-format off
constexpr std::string_view kPageCommands[] = {
  "list_sites", "site_fit", "doctor", "mail_list", "mail_get", "get_settings", "service_list",
  "request_chain", "explain_request", "sql_capture_set", "sql_capture_status", "replay_request",
  "request_to_test", "hook_list", "hook_detail", "hook_replay_to", "hook_to_test", "hook_clear",
  "php_versions", "get_status", "log_sources", "log_entries", "node_list", "tunnel_start",
  "dev_list", "debug_status", "debug_set", "tunnel_list", "tunnel_requests", "request_log",
  "request_detail", "secure_site", "isolate_site", "site_node", "park_dir", "unpark_dir",
  "link_dir", "unlink_site", "create_site", "proxy_site", "stop_daemon", "mail_clear",
  "update_settings", "php_install", "service_install", "service_start", "service_stop",
  "service_restart", "service_set_port", "env_snippet", "node_install", "tunnel_stop",
  "forget_site", "docker_control", "dev_start", "dev_stop", "mysql_migrate", "db_convert",
  "daemon_running", "start_daemon", "restart_daemon", "php_list", "site_activity", "open_url",
  "open_path", "db_connections", "db_tables", "db_query", "db_columns", "db_indexes",
  "db_foreign_keys", "db_table_ddl", "db_update_cell", "db_delete_row", "db_insert_row",
};
// clang-format on

TEST(Registry, HoldsEveryPageCommandOnce) {
  std::set<std::string_view> table;
  for (const CommandRow& row : command_table()) {
    // insert reports false in second when the name is already present, which is how a duplicate
    // row shows up.
    EXPECT_TRUE(table.insert(row.name).second) << "twice: " << row.name;
  }
  const std::set<std::string_view> expected(std::begin(kPageCommands), std::end(kPageCommands));
  // Comparing sets ignores order but catches both a missing and an extra row, so a new command has
  // to be added to the table and to kPageCommands. A name repeated in kPageCommands itself would
  // go unnoticed.
  EXPECT_EQ(table, expected);
  for (std::string_view name : kPageCommands) {
    EXPECT_TRUE(is_registered(name)) << name;
    // Finding some row is not enough; the lookup must return the row that bears the name.
    EXPECT_EQ(find_command(name)->name, name);
  }
}

TEST(Registry, OnlyTheOpenersRunOnTheCallingThread) {
  for (const CommandRow& row : command_table()) {
    const bool opener = row.name == "open_url" || row.name == "open_path";
    // These three checks tie the fields together: an opener is kSynchronous with run set and task
    // null, and any other row is the reverse. For php_list, opener is false, so it needs a task,
    // no run and another RunsAs value. A row with both or neither set fails.
    EXPECT_EQ(row.runs == RunsAs::kSynchronous, opener) << row.name;
    EXPECT_EQ(row.task != nullptr, !opener) << row.name;
    EXPECT_EQ(row.run != nullptr, opener) << row.name;
  }
}

}  // namespace
}  // namespace pelto::commands
