// The table of every command the page may call: its name, its arguments in
// the order they are read, how it runs and what it does. Nothing else in the
// program knows the names.

#include "commands/command_table.h"

#include <algorithm>
#include <array>

#include "commands/database_rows.h"
#include "commands/forwarding.h"
#include "commands/local_commands.h"
#include "commands/patch_args.h"

namespace pelto::commands {

namespace {

namespace rq = ipc::cmd;
using V = ipc::ResponseDataVariant;

// Keys that several rows share.
using Id = Arg<U64, "id">;
using Name = Arg<Text, "name">;
using Path = Arg<Text, "path">;
using Site = Arg<Text, "site">;
using ServiceKey = Arg<Text, "key">;
using OptionalSite = Arg<OptionalText, "site">;
using OptionalVersion = Arg<OptionalText, "version">;
using Limit = Arg<Count, "limit">;
using Format = Arg<Text, "format">;
using Enable = Arg<Bool, "enable">;
using DbKey = Arg<Text, "key">;
using Table = Arg<Text, "table">;

// The helper chosen for a row fixes how it runs, and its template arguments say what it reads and
// sends. A data row lists its arguments, the request and the reply variant it accepts; a fourth
// argument, as in replay_request and hook_clear, names a writer for the result. Two rows may share
// a request: debug_status and debug_set both use rq::Debug, but the first takes no arguments and
// wraps it in WithNullField. The key strings are what the page sends, so basicAuth and initGit
// keep their spelling. Names must be unique, because a lookup stops at the first match.
constexpr auto kTable = std::to_array<CommandRow>({
    // Data commands: one request, one accepted reply variant.
    data<NoArgs, rq::ListSites, V::kSites>("list_sites"),
    data<NoArgs, WithNullField<rq::SiteFit>, V::kSiteFit>("site_fit"),
    data<NoArgs, rq::Doctor, V::kDoctor>("doctor"),
    data<NoArgs, rq::MailList, V::kMail>("mail_list"),
    data<Args<Id>, rq::MailGet, V::kMailMessage>("mail_get"),
    data<NoArgs, rq::GetSettings, V::kSettings>("get_settings"),
    data<NoArgs, rq::ServiceList, V::kServices>("service_list"),
    data<Args<Id>, rq::RequestChain, V::kRequestChain>("request_chain"),
    data<Args<Id>, rq::ExplainRequest, V::kExplain>("explain_request"),
    data<Args<Arg<Bool, "on">>, rq::SqlCaptureSet, V::kSqlCapture>("sql_capture_set"),
    data<NoArgs, rq::SqlCaptureStatus, V::kSqlCapture>("sql_capture_status"),
    data<Args<Id>, rq::ReplayRequest, V::kReplayed, WriteReplayResult>("replay_request"),
    data<Args<Id, Format>, rq::RequestToTest, V::kGenerated>("request_to_test"),
    data<Args<Limit>, rq::HookList, V::kHooks>("hook_list"),
    data<Args<Id>, rq::HookDetail, V::kRequestDetail>("hook_detail"),
    data<Args<Id, Arg<Text, "to">>, rq::HookReplayTo, V::kReplayed, WriteReplayResult>(
        "hook_replay_to"),
    data<Args<Id, Format>, rq::HookToTest, V::kGenerated>("hook_to_test"),
    data<NoArgs, rq::HookClear, V::kMessage, WriteNull>("hook_clear"),
    data<NoArgs, rq::PhpVersionList, V::kPhpVersions>("php_versions"),
    data<NoArgs, rq::Status, V::kStatus>("get_status"),
    data<NoArgs, rq::LogSources, V::kLogSources>("log_sources"),
    data<Args<Path, Limit>, rq::LogEntries, V::kLogEntries>("log_entries"),
    data<NoArgs, rq::NodeList, V::kNodes>("node_list"),
    data<Args<Site, Arg<OptionalText, "subdomain">, Arg<OptionalText, "basicAuth">>,
         rq::TunnelStart, V::kTunnels>("tunnel_start"),
    data<NoArgs, rq::DevList, V::kDevSites>("dev_list"),
    data<NoArgs, WithNullField<rq::Debug>, V::kXdebug>("debug_status"),
    data<Args<Enable>, rq::Debug, V::kXdebug>("debug_set"),
    data<NoArgs, rq::TunnelList, V::kTunnels>("tunnel_list"),
    data<Args<OptionalSite>, rq::TunnelRequests, V::kTunnelRequests>("tunnel_requests"),
    data<Args<OptionalSite, Limit>, rq::RequestLog, V::kRequests>("request_log"),
    data<Args<Id>, rq::RequestDetail, V::kRequestDetail>("request_detail"),

    // Action commands: one request, the message text or "ok".
    action<Args<Name, Enable>, rq::Secure>("secure_site"),
    action<Args<Name, OptionalVersion>, rq::Isolate>("isolate_site"),
    action<Args<Name, OptionalVersion>, rq::SiteNode>("site_node"),
    action<Args<Path>, rq::Park>("park_dir"),
    action<Args<Path>, rq::Unpark>("unpark_dir"),
    action<Args<Path, Arg<OptionalText, "name">>, rq::Link>("link_dir"),
    action<Args<Name>, rq::Unlink>("unlink_site"),
    action<Args<Name, Arg<Text, "parent">, Arg<Text, "kind">, Arg<OptionalText, "php">,
                Arg<Bool, "initGit">>,
           rq::CreateSite>("create_site"),
    action<Args<Name, Arg<Text, "url">>, rq::Proxy>("proxy_site"),
    action<NoArgs, rq::Shutdown>("stop_daemon"),
    action<NoArgs, rq::MailClear>("mail_clear"),
    action<Args<Arg<SettingsPatchArg, "patch">>, rq::UpdateSettings>("update_settings"),
    action<Args<Arg<Text, "version">, Arg<OptionalText, "variant">>, rq::PhpInstall>("php_install"),
    action<Args<ServiceKey>, rq::ServiceInstall>("service_install"),
    action<Args<ServiceKey>, rq::ServiceStart>("service_start"),
    action<Args<ServiceKey>, rq::ServiceStop>("service_stop"),
    action<Args<ServiceKey>, rq::ServiceRestart>("service_restart"),
    action<Args<ServiceKey, Arg<U16, "port">>, rq::ServiceSetPort>("service_set_port"),
    action<Args<OptionalSite>, rq::EnvSnippet>("env_snippet"),
    action<Args<Arg<Text, "version">>, rq::NodeInstall>("node_install"),
    action<Args<Site>, rq::TunnelStop>("tunnel_stop"),
    action<Args<Name>, rq::ForgetSite>("forget_site"),
    action<Args<Arg<Text, "id">, Arg<Text, "action">>, rq::DockerControl>("docker_control"),
    action<Args<Site>, rq::DevStart>("dev_start"),
    action<Args<Site>, rq::DevStop>("dev_stop"),
    action<Args<Arg<Text, "host">, Arg<U16, "port">, Arg<Text, "user">, Arg<Text, "password">>,
           rq::MysqlMigrate>("mysql_migrate"),
    action<Args<Arg<DbConnSpecArg, "source">, Arg<DbConnSpecArg, "target">>, rq::DbConvert>(
        "db_convert"),

    // The daemon's lifecycle: works while the daemon is down.
    task<NoArgs, DaemonRunning>("daemon_running"),
    task<NoArgs, StartDaemon>("start_daemon"),
    task<NoArgs, RestartDaemon>("restart_daemon"),

    // Local commands.
    task<NoArgs, PhpList>("php_list"),
    task<Args<Arg<TextList, "paths">>, SiteActivity>("site_activity"),
    synchronous<Args<Arg<Text, "url">>, OpenUrl>("open_url"),
    synchronous<Args<Path>, OpenPath>("open_path"),

    // The database browser: one job on the blocking pool each.
    task<NoArgs, DbConnections>("db_connections"),
    database<Args<DbKey>, &db_tables>("db_tables"),
    database<Args<DbKey, Arg<Text, "sql">>, &db_query>("db_query"),
    database<Args<DbKey, Table>, &db_columns>("db_columns"),
    database<Args<DbKey, Table>, &db_indexes>("db_indexes"),
    database<Args<DbKey>, &db_foreign_keys>("db_foreign_keys"),
    database<Args<DbKey, Table>, &db_table_ddl>("db_table_ddl"),
    database<
        Args<DbKey, Table, Arg<Text, "column">, Arg<OptionalText, "value">, Arg<PairList, "pk">>,
        &db_update_cell>("db_update_cell"),
    database<Args<DbKey, Table, Arg<PairList, "pk">>, &db_delete_row>("db_delete_row"),
    database<Args<DbKey, Table, Arg<PairList, "values">>, &db_insert_row>("db_insert_row"),
});

// Adding or removing a row stops the build until this number is changed too, so the table cannot
// grow or shrink unnoticed. The sum is 31 data rows, 27 actions, 3 for the daemon's lifecycle, 4
// local commands and 10 for the database browser. It checks the count alone: a name entered twice
// in place of another, or a row with the wrong reply variant, still compiles.
static_assert(kTable.size() == 75);

}  // namespace

// Gives a read-only view of the rows in the order written above, without copying them. The table
// has static storage, so the span stays valid for as long as the program runs.
std::span<const CommandRow> command_table() {
  return kTable;
}

// Compares names by content, exactly and with regard to case, from the first row on: list_sites is
// found at once, db_query after 68 comparisons, and an unknown name after all 75. A linear search
// puts no demand on the order of the rows, so they can stay grouped by kind. Since no row has an
// empty name, an empty one is unknown as well.
const CommandRow* find_command(std::string_view name) {
  auto it = std::find_if(kTable.begin(), kTable.end(),
                         [name](const CommandRow& row) { return row.name == name; });
  // The end position must not be dereferenced, so an unknown name becomes nullptr, which the
  // caller has to test before using the row. Otherwise the pointer refers to the table itself: it
  // stays valid and must not be freed.
  return it == kTable.end() ? nullptr : &*it;
}

}  // namespace pelto::commands
