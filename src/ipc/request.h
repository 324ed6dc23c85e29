#pragma once

// A request to the daemon: one command of the table below with its fields,
// written as one compact JSON object, `cmd` first, then the fields in order,
// absent optional values as null:
//
//   Request r = cmd::Link{"/Users/a/site", std::nullopt};
//   std::string out;
//   r.serialize(out);        // {"cmd":"link","path":"/Users/a/site","name":null}

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "ipc/command.h"

namespace pelto::ipc {

// Every request command, in declaration order: the type name in code, the
// name on the wire, and the fields in order. Some are part of the protocol
// although nothing here sends them (ping, unforget_site, set_default_php,
// service_on_demand, provision_toolchain, the snapshot and branch commands,
// replay_request_at, chain_for_window, routes, routes_reset, replay_same_data,
// db_dump_file, db_restore_file, reload).
#define PELTO_REQUEST_COMMANDS(X)                                                                \
  X(Ping, "ping")                                                                                \
  X(Status, "status")                                                                            \
  X(ListSites, "list_sites")                                                                     \
  X(Park, "park", Text<"path">)                                                                  \
  X(Unpark, "unpark", Text<"path">)                                                              \
  X(Link, "link", Text<"path">, OptText<"name">)                                                 \
  X(Unlink, "unlink", Text<"name">)                                                              \
  X(ForgetSite, "forget_site", Text<"name">)                                                     \
  X(UnforgetSite, "unforget_site", Text<"name">)                                                 \
  X(CreateSite, "create_site", Text<"name">, Text<"parent">, Text<"kind">, OptText<"php">,       \
    Bool<"init_git">)                                                                            \
  X(Secure, "secure", Text<"name">, Bool<"enable">)                                              \
  X(Isolate, "isolate", Text<"name">, OptText<"version">)                                        \
  X(SiteNode, "site_node", Text<"name">, OptText<"version">)                                     \
  X(Proxy, "proxy", Text<"name">, Text<"url">)                                                   \
  X(SetDefaultPhp, "set_default_php", Text<"version">)                                           \
  X(GetSettings, "get_settings")                                                                 \
  X(UpdateSettings, "update_settings", Patch<"patch">)                                           \
  X(PhpInstall, "php_install", Text<"version">, OptText<"variant">)                              \
  X(PhpVersionList, "php_version_list")                                                          \
  X(ServiceList, "service_list")                                                                 \
  X(ServiceInstall, "service_install", Text<"key">)                                              \
  X(ServiceStart, "service_start", Text<"key">)                                                  \
  X(ServiceStop, "service_stop", Text<"key">)                                                    \
  X(ServiceRestart, "service_restart", Text<"key">)                                              \
  X(ServiceOnDemand, "service_on_demand", Text<"key">, OptU64<"idle_secs">)                      \
  X(ServiceSetPort, "service_set_port", Text<"key">, U16<"port">)                                \
  X(EnvSnippet, "env_snippet", OptText<"site">)                                                  \
  X(LogSources, "log_sources")                                                                   \
  X(LogEntries, "log_entries", Text<"path">, Count<"limit">)                                     \
  X(NodeList, "node_list")                                                                       \
  X(NodeInstall, "node_install", Text<"version">)                                                \
  X(ProvisionToolchain, "provision_toolchain", OptText<"php">)                                   \
  X(DbSnapshot, "db_snapshot", Text<"engine">, OptText<"database">, OptText<"note">)             \
  X(DbSnapshotList, "db_snapshot_list")                                                          \
  X(ReplayRequestAt, "replay_request_at", U64<"id">, Text<"host">)                               \
  X(TryDatabaseCreate, "try_database_create", Text<"project">, Text<"worktree">, Text<"branch">) \
  X(TryDatabaseDrop, "try_database_drop", Text<"engine">, Text<"database">)                      \
  X(DbBranches, "db_branches", OptText<"site">, Action<"action">)                                \
  X(RequestLog, "request_log", OptText<"site">, Count<"limit">)                                  \
  X(RequestDetail, "request_detail", U64<"id">)                                                  \
  X(RequestChain, "request_chain", U64<"id">)                                                    \
  X(SqlCaptureSet, "sql_capture_set", Bool<"on">)                                                \
  X(ChainForWindow, "chain_for_window", U128<"start_ms">, U128<"end_ms">)                        \
  X(ExplainRequest, "explain_request", U64<"id">)                                                \
  X(SqlCaptureStatus, "sql_capture_status")                                                      \
  X(ReplayRequest, "replay_request", U64<"id">)                                                  \
  X(SiteFit, "site_fit", OptText<"site">)                                                        \
  X(Routes, "routes", OptText<"site">, Bool<"slower_only">, Count<"limit">)                      \
  X(RoutesReset, "routes_reset", OptText<"site">, OptText<"route">)                              \
  X(ReplaySameData, "replay_same_data", U64<"id">, Bool<"forget">)                               \
  X(RequestToTest, "request_to_test", U64<"id">, Text<"format">)                                 \
  X(HookList, "hook_list", Count<"limit">)                                                       \
  X(HookDetail, "hook_detail", U64<"id">)                                                        \
  X(HookReplayTo, "hook_replay_to", U64<"id">, Text<"to">)                                       \
  X(HookToTest, "hook_to_test", U64<"id">, Text<"format">)                                       \
  X(HookClear, "hook_clear")                                                                     \
  X(DbSnapshotRestore, "db_snapshot_restore", Text<"id">)                                        \
  X(DbSnapshotRemove, "db_snapshot_remove", Text<"id">)                                          \
  X(DbDumpFile, "db_dump_file", Text<"engine">, OptText<"database">, Text<"path">)               \
  X(DbRestoreFile, "db_restore_file", Text<"engine">, Text<"path">)                              \
  X(Reload, "reload")                                                                            \
  X(DockerControl, "docker_control", Text<"id">, Text<"action">)                                 \
  X(DevStart, "dev_start", Text<"site">)                                                         \
  X(DevStop, "dev_stop", Text<"site">)                                                           \
  X(DevList, "dev_list")                                                                         \
  X(Debug, "debug", OptBool<"enable">)                                                           \
  X(TunnelStart, "tunnel_start", Text<"site">, OptText<"subdomain">, OptText<"basic_auth">)      \
  X(TunnelStop, "tunnel_stop", Text<"site">)                                                     \
  X(TunnelList, "tunnel_list")                                                                   \
  X(TunnelRequests, "tunnel_requests", OptText<"site">)                                          \
  X(MysqlMigrate, "mysql_migrate", Text<"host">, U16<"port">, Text<"user">, Text<"password">)    \
  X(DbConvert, "db_convert", Conn<"source">, Conn<"target">)                                     \
  X(Doctor, "doctor")                                                                            \
  X(MailList, "mail_list")                                                                       \
  X(MailGet, "mail_get", U64<"id">)                                                              \
  X(MailClear, "mail_clear")                                                                     \
  X(Shutdown, "shutdown")                                                                        \
  X(RestartDaemon, "restart_daemon")

// One type per command: cmd::Link, cmd::ServiceSetPort, ... Each is a class
// of its own rather than an alias, so that the request variant and every
// template over it are named by these short names, not by the whole field
// list of all 78 commands (which made each such name tens of kilobytes long
// in the objects' symbols and debug information).
namespace cmd {
using namespace pelto::ipc::fields;
#define PELTO_DECLARE_COMMAND(Type, wire, ...)             \
  struct Type : Command<wire __VA_OPT__(, ) __VA_ARGS__> { \
    using Command::Command;                                \
  };                                                       \
  static_assert(!std::is_aggregate_v<Type>, "see Command's constructor");
PELTO_REQUEST_COMMANDS(PELTO_DECLARE_COMMAND)
#undef PELTO_DECLARE_COMMAND
}  // namespace cmd

namespace detail {
template <class Placeholder, class... Commands>
struct CommandVariant {
  using type = std::variant<Commands...>;
};
}  // namespace detail

#define PELTO_COMMAND_ALTERNATIVE(Type, ...) , cmd::Type
using RequestCommand =
    detail::CommandVariant<void PELTO_REQUEST_COMMANDS(PELTO_COMMAND_ALTERNATIVE)>::type;
#undef PELTO_COMMAND_ALTERNATIVE

inline constexpr std::size_t kRequestCommandCount = std::variant_size_v<RequestCommand>;

template <class T>
concept RequestCommandType = requires {
  T::name;
  T::fields;
}
&&[]<std::size_t... I>(std::index_sequence<I...>) {
  return (std::is_same_v<T, std::variant_alternative_t<I, RequestCommand>> || ...);
}
(std::make_index_sequence<kRequestCommandCount>());

// The constructor and the special members are defined in request.cc, for
// every command there: the variant's code for 78 alternatives is then
// generated once, not again in every file that builds or passes a request.
class Request {
 public:
  template <RequestCommandType C>
  Request(C command);  // NOLINT: a command is a request

  Request(const Request&);
  Request(Request&&) noexcept;
  Request& operator=(const Request&);
  Request& operator=(Request&&) noexcept;
  ~Request();

  // The command's wire name, e.g. "list_sites".
  std::string_view name() const;

  // Writes the opening member `"cmd":"<name>"`.
  void write_tag(json::Writer& w) const;

  // Appends the compact JSON object to `out`. Cannot fail.
  void serialize(std::string& out) const;

  const RequestCommand& command() const { return command_; }
  template <RequestCommandType C>
  const C* get_if() const {
    return std::get_if<C>(&command_);
  }

  friend bool operator==(const Request&, const Request&);

 private:
  RequestCommand command_;
};

// A command's wire name and fields, for every command in declaration order.
struct CommandInfo {
  std::string_view name;
  std::span<const CommandFieldInfo> fields;
};
std::span<const CommandInfo> request_commands();

}  // namespace pelto::ipc
