// The request vocabulary, written out independently of the code's table:
// every command name in declaration order with its fields and their types.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/request.h"

namespace pelto::ipc {
namespace {

// "name field:type ..." with the types text, text?, bool, bool?, u16, u64,
// u64?, count, u128, patch, action, conn.
constexpr std::string_view kExpected[] = {
    "ping",
    "status",
    "list_sites",
    "park path:text",
    "unpark path:text",
    "link path:text name:text?",
    "unlink name:text",
    "forget_site name:text",
    "unforget_site name:text",
    "create_site name:text parent:text kind:text php:text? init_git:bool",
    "secure name:text enable:bool",
    "isolate name:text version:text?",
    "site_node name:text version:text?",
    "proxy name:text url:text",
    "set_default_php version:text",
    "get_settings",
    "update_settings patch:patch",
    "php_install version:text variant:text?",
    "php_version_list",
    "service_list",
    "service_install key:text",
    "service_start key:text",
    "service_stop key:text",
    "service_restart key:text",
    "service_on_demand key:text idle_secs:u64?",
    "service_set_port key:text port:u16",
    "env_snippet site:text?",
    "log_sources",
    "log_entries path:text limit:count",
    "node_list",
    "node_install version:text",
    "provision_toolchain php:text?",
    "db_snapshot engine:text database:text? note:text?",
    "db_snapshot_list",
    "replay_request_at id:u64 host:text",
    "try_database_create project:text worktree:text branch:text",
    "try_database_drop engine:text database:text",
    "db_branches site:text? action:action",
    "request_log site:text? limit:count",
    "request_detail id:u64",
    "request_chain id:u64",
    "sql_capture_set on:bool",
    "chain_for_window start_ms:u128 end_ms:u128",
    "explain_request id:u64",
    "sql_capture_status",
    "replay_request id:u64",
    "site_fit site:text?",
    "routes site:text? slower_only:bool limit:count",
    "routes_reset site:text? route:text?",
    "replay_same_data id:u64 forget:bool",
    "request_to_test id:u64 format:text",
    "hook_list limit:count",
    "hook_detail id:u64",
    "hook_replay_to id:u64 to:text",
    "hook_to_test id:u64 format:text",
    "hook_clear",
    "db_snapshot_restore id:text",
    "db_snapshot_remove id:text",
    "db_dump_file engine:text database:text? path:text",
    "db_restore_file engine:text path:text",
    "reload",
    "docker_control id:text action:text",
    "dev_start site:text",
    "dev_stop site:text",
    "dev_list",
    "debug enable:bool?",
    "tunnel_start site:text subdomain:text? basic_auth:text?",
    "tunnel_stop site:text",
    "tunnel_list",
    "tunnel_requests site:text?",
    "mysql_migrate host:text port:u16 user:text password:text",
    "db_convert source:conn target:conn",
    "doctor",
    "mail_list",
    "mail_get id:u64",
    "mail_clear",
    "shutdown",
    "restart_daemon",
};

// Turns a field type into the short spelling used in kExpected, with a question mark for the
// optional types. A new enumerator needs a case here as well as a spelling in the list.
std::string_view type_name(CommandFieldType type) {
  // There is no default label, so a compiler that checks switches over enumerations can point out
  // an enumerator without a case.
  switch (type) {
    case CommandFieldType::text:
      return "text";
    case CommandFieldType::optional_text:
      return "text?";
    case CommandFieldType::boolean:
      return "bool";
    case CommandFieldType::optional_boolean:
      return "bool?";
    case CommandFieldType::u16:
      return "u16";
    case CommandFieldType::u64:
      return "u64";
    case CommandFieldType::optional_u64:
      return "u64?";
    case CommandFieldType::count:
      return "count";
    case CommandFieldType::u128:
      return "u128";
    case CommandFieldType::settings_patch:
      return "patch";
    case CommandFieldType::branch_action:
      return "action";
    case CommandFieldType::db_endpoint:
      return "conn";
  }
  // Reached only for a value without a case. No entry in kExpected has a bare question mark as a
  // type, so such a field makes the comparison fail instead of passing unnoticed.
  return "?";
}

// Rebuilds the kExpected spelling from one table entry, for example "service_set_port key:text
// port:u16". The space goes before each field, so a command without fields gives its bare name
// with no trailing blank.
std::string describe(const CommandInfo& info) {
  std::string text(info.name);
  for (const auto& f : info.fields) {
    text += ' ';
    text += f.name;
    text += ':';
    text += type_name(f.type);
  }
  return text;
}

// Compares by position, so a renamed, reordered or retyped field fails, and so does a command that
// has moved. Adding a command means adding its line at the same place in kExpected and raising the
// count.
TEST(RequestTableTest, EveryCommandWithItsFieldsInDeclarationOrder) {
  const auto table = request_commands();
  // The literal count guards the expected list itself: dropping a command from both the table and
  // the list would otherwise go unnoticed.
  ASSERT_EQ(std::size(kExpected), 78u);
  // Fatal on purpose, because the loop indexes kExpected with positions taken from the table and
  // would run past its end if the table were longer.
  ASSERT_EQ(table.size(), std::size(kExpected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The number in the message counts from 1, so command #1 is ping.
    EXPECT_EQ(describe(table[i]), kExpected[i]) << "command #" << i + 1;
  }
}

// The name can be had in two ways, from the command type without an object and from a Request that
// holds some command. Both must give the wire spelling, such as chain_for_window for
// ChainForWindow.
TEST(RequestTableTest, TypeNamesMatchWireNames) {
  EXPECT_EQ(cmd::ListSites::name, "list_sites");
  EXPECT_EQ(cmd::ChainForWindow::name, "chain_for_window");
  EXPECT_EQ(Request(cmd::RestartDaemon{}).name(), "restart_daemon");
  // The values of the fields play no part in the name.
  EXPECT_EQ(Request(cmd::HookReplayTo{9, "http://x"}).name(), "hook_replay_to");
}

}  // namespace
}  // namespace pelto::ipc
