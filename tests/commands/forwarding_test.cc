// The commands that forward one request to the daemon, against the scripted
// daemon: the exact request line each sends, and the exact JSON the page
// receives for the daemon's reply.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "call_helper.h"
#include "commands/context.h"
#include "commands/invoke.h"
#include "fake_daemon_process.h"

namespace pelto::commands {
namespace {

using nlohmann::json;
using testing::call;

// One daemon for the whole file; each case sets the reply it needs.
class DaemonSuite : public testing::SharedDaemon {
 protected:
  // Every request is answered with `reply` (the whole reply line's JSON).
  static void answer_every_request_with(const std::string& reply) {
    // `json(reply).dump()` turns the reply into a quoted JSON string, so {"ok":true} is embedded
    // as "{\"ok\":true}" and the scenario stays valid JSON whatever the reply holds. That lets a
    // test send a reply with missing fields, such as a bare {}. With `commands` left empty, no
    // command has an entry of its own and all of them fall through to the default.
    daemon_->set_scenario(R"({"commands":{},"default":{"raw":)" + json(reply).dump() + "}}");
  }

  // Calls and returns the outcome and the request lines it caused.
  static std::pair<Outcome, std::vector<std::string>> call_logged(const std::string& cmd,
                                                                  const json& args) {
    // The daemon is shared, so its log already holds the lines of earlier calls. The count taken
    // here marks where this call's lines begin: with 12 logged before and 13 after, the result is
    // the single line at index 12.
    const std::size_t before = daemon_->requests().size();
    Outcome outcome = call(*ctx_, cmd, args);
    // Read again after the call has returned; a copy taken before it would lack the lines the call
    // caused.
    std::vector<std::string> all = daemon_->requests();
    // The slice relies on the log only growing between the two reads, since a shorter one would
    // put the start past the end. If the call sent nothing, start and end coincide and the vector
    // is empty, which the argument-error test depends on. The cast gives the iterator a signed
    // offset.
    return {outcome, std::vector<std::string>(all.begin() + static_cast<long>(before), all.end())};
  }
};

// One row of the table: what goes in at the page's end, what crosses to the daemon, and what comes
// back. `args` is parsed before use, while `request` and `value` are compared as text, so key
// order, spacing and the presence of null fields all count in those two.
struct ForwardCase {
  // Also becomes part of the generated test name, so it has to consist of letters, digits and
  // underscores.
  const char* command;
  // Page names are camelCase where the request uses underscores: `initGit` is sent as `init_git`
  // and `basicAuth` as `basic_auth`. An argument the command does not take is ignored, as in the
  // `site_fit` row, which passes a site and still sends null.
  const char* args;     // the page's argument object
  // An optional argument that is absent is written as null and not left out. The three `link_dir`
  // rows show the rule: a missing name and a null name both give "name":null, while an empty name
  // stays "". The second `mail_get` row holds the largest unsigned 64-bit number, which must
  // arrive without rounding.
  const char* request;  // the one line the daemon receives
  // An object with one key, which names the kind of payload. The test wraps it in the `ok`,
  // `error` and `data` envelope, so a row holds the inner part alone.
  const char* data;     // the reply's payload
  // JSON text, so a message of secured a is expected with its quotes. Records are rewritten and
  // not passed through: `list_sites` drops the unknown `extra`, `mail_get` gains null `text` and
  // `html`, `node_list` loses a null `version`, and `replay_request` shrinks its object to the
  // pair [201,12].
  const char* value;    // what the page receives
};

// clang-format off
const ForwardCase kForwardCases[] = {
  // Data commands.
  {"list_sites", "{}", R"({"cmd":"list_sites"})",
   R"({"sites":[{"hostname":"shop.test","name":"shop","path":"/s","document_root":"/s/public","driver":"laravel","php":"8.3","secure":true,"kind":"linked","extra":[1]}]})",
   R"([{"name":"shop","hostname":"shop.test","path":"/s","document_root":"/s/public","driver":"laravel","php":"8.3","secure":true,"kind":"linked"}])"},
  {"site_fit", R"({"site":"ignored"})", R"({"cmd":"site_fit","site":null})", R"({"site_fit":[]})", "[]"},
  {"doctor", "{}", R"({"cmd":"doctor"})", R"({"doctor":[]})", "[]"},
  {"mail_list", "{}", R"({"cmd":"mail_list"})", R"({"mail":[]})", "[]"},
  {"mail_get", R"({"id":5})", R"({"cmd":"mail_get","id":5})",
   R"({"mail_message":{"id":5,"from":"a@x","to":["b@y"],"subject":"Hi","received_at":"now","received_ms":1700000000000,"size":3,"raw":"r"}})",
   R"({"id":5,"from":"a@x","to":["b@y"],"subject":"Hi","received_at":"now","received_ms":1700000000000,"size":3,"raw":"r","text":null,"html":null})"},
  {"mail_get", R"({"id":18446744073709551615})", R"({"cmd":"mail_get","id":18446744073709551615})", R"({"mail_message":null})", "null"},
  {"get_settings", "{}", R"({"cmd":"get_settings"})",
   R"({"settings":{"php_versions":["8.3"],"tld":"test","default_php":"8.3","auto_start":true,"http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"mail_port":1025,"parked":[]}})",
   R"({"tld":"test","default_php":"8.3","auto_start":true,"http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"mail_port":1025,"parked":[],"php_versions":["8.3"]})"},
  {"service_list", "{}", R"({"cmd":"service_list"})", R"({"services":[]})", "[]"},
  {"request_chain", R"({"id":7})", R"({"cmd":"request_chain","id":7})", R"({"request_chain":null})", "null"},
  {"explain_request", R"({"id":0})", R"({"cmd":"explain_request","id":0})", R"({"explain":null})", "null"},
  {"sql_capture_set", R"({"on":false})", R"({"cmd":"sql_capture_set","on":false})",
   R"({"sql_capture":{"note":"n","enabled":false}})", R"({"enabled":false,"note":"n"})"},
  {"sql_capture_status", "{}", R"({"cmd":"sql_capture_status"})",
   R"({"sql_capture":{"enabled":true,"note":""}})", R"({"enabled":true,"note":""})"},
  {"replay_request", R"({"id":3})", R"({"cmd":"replay_request","id":3})",
   R"({"replayed":{"status":201,"duration_ms":12}})", "[201,12]"},
  {"request_to_test", R"({"id":3,"format":"pest"})", R"({"cmd":"request_to_test","id":3,"format":"pest"})",
   R"({"generated":"it('works');\n"})", R"("it('works');\n")"},
  {"hook_list", R"({"limit":0})", R"({"cmd":"hook_list","limit":0})", R"({"hooks":[]})", "[]"},
  {"hook_detail", R"({"id":9})", R"({"cmd":"hook_detail","id":9})", R"({"request_detail":null})", "null"},
  {"hook_replay_to", R"({"id":9,"to":"http://localhost:3000/x"})",
   R"({"cmd":"hook_replay_to","id":9,"to":"http://localhost:3000/x"})",
   R"({"replayed":{"status":500,"duration_ms":0}})", "[500,0]"},
  {"hook_to_test", R"({"id":9,"format":""})", R"({"cmd":"hook_to_test","id":9,"format":""})",
   R"({"generated":""})", R"("")"},
  {"hook_clear", "{}", R"({"cmd":"hook_clear"})", R"({"message":"cleared 4"})", "null"},
  {"php_versions", "{}", R"({"cmd":"php_version_list"})",
   R"({"php_versions":[{"major":"8.3","installed":true,"version":"8.3.1"},{"major":"7.4","installed":false}]})",
   R"([{"major":"8.3","installed":true,"version":"8.3.1"},{"major":"7.4","installed":false}])"},
  {"get_status", "{}", R"({"cmd":"status"})",
   R"({"status":{"version":"1.0","tld":"test","http_port":80,"https_port":443,"dns_port":53,"site_count":2,"services":[]}})",
   R"({"version":"1.0","tld":"test","http_port":80,"https_port":443,"dns_port":53,"site_count":2,"services":[]})"},
  {"log_sources", "{}", R"({"cmd":"log_sources"})", R"({"log_sources":[]})", "[]"},
  {"log_entries", R"({"path":"/var/log/a b\"c\té","limit":50})",
   R"({"cmd":"log_entries","path":"/var/log/a b\"c\té","limit":50})", R"({"log_entries":[]})", "[]"},
  {"node_list", "{}", R"({"cmd":"node_list"})", R"({"nodes":[{"major":"20","installed":true,"version":null}]})",
   R"([{"major":"20","installed":true}])"},
  {"tunnel_start", R"({"site":"shop"})", R"({"cmd":"tunnel_start","site":"shop","subdomain":null,"basic_auth":null})",
   R"({"tunnels":[{"site":"shop","public_url":"https://x","public_host":"x","started_at_ms":1,"request_count":0},{"site":"b","public_url":"https://y","public_host":"y","started_at_ms":2,"request_count":5}]})",
   R"([{"site":"shop","public_url":"https://x","public_host":"x","started_at_ms":1,"request_count":0},{"site":"b","public_url":"https://y","public_host":"y","started_at_ms":2,"request_count":5}])"},
  {"tunnel_start", R"({"site":"","subdomain":"","basicAuth":"u:p"})",
   R"({"cmd":"tunnel_start","site":"","subdomain":"","basic_auth":"u:p"})", R"({"tunnels":[]})", "[]"},
  {"dev_list", "{}", R"({"cmd":"dev_list"})", R"({"dev_sites":["a","b"]})", R"(["a","b"])"},
  {"debug_status", "{}", R"({"cmd":"debug","enable":null})",
   R"({"xdebug":{"enabled":false,"port":9003,"builds":[{"version":"8.3","availability":"bundled","ready":true}]}})",
   R"({"enabled":false,"port":9003,"builds":[{"version":"8.3","availability":"bundled","ready":true}]})"},
  {"debug_set", R"({"enable":false})", R"({"cmd":"debug","enable":false})",
   R"({"xdebug":{"enabled":false,"port":9003,"builds":[]}})", R"({"enabled":false,"port":9003,"builds":[]})"},
  {"tunnel_list", "{}", R"({"cmd":"tunnel_list"})", R"({"tunnels":[]})", "[]"},
  {"tunnel_requests", "{}", R"({"cmd":"tunnel_requests","site":null})", R"({"tunnel_requests":[]})", "[]"},
  {"tunnel_requests", R"({"site":"shop"})", R"({"cmd":"tunnel_requests","site":"shop"})", R"({"tunnel_requests":[]})", "[]"},
  {"request_log", R"({"site":null,"limit":100})", R"({"cmd":"request_log","site":null,"limit":100})", R"({"requests":[]})", "[]"},
  {"request_detail", R"({"id":1})", R"({"cmd":"request_detail","id":1})", R"({"request_detail":null})", "null"},

  // Action commands: the message's text, or "ok" for any other payload.
  {"secure_site", R"({"name":"a","enable":true})", R"({"cmd":"secure","name":"a","enable":true})", R"({"message":"secured a"})", R"("secured a")"},
  {"isolate_site", R"({"name":"a"})", R"({"cmd":"isolate","name":"a","version":null})", R"({"message":""})", R"("")"},
  {"site_node", R"({"name":"a","version":"20"})", R"({"cmd":"site_node","name":"a","version":"20"})", R"({"message":"done"})", R"("done")"},
  {"park_dir", R"({"path":"/p"})", R"({"cmd":"park","path":"/p"})", R"({"message":"done"})", R"("done")"},
  {"unpark_dir", R"({"path":"/p"})", R"({"cmd":"unpark","path":"/p"})", R"({"sites":[]})", R"("ok")"},
  {"link_dir", R"({"path":"/p"})", R"({"cmd":"link","path":"/p","name":null})", R"({"message":"done"})", R"("done")"},
  {"link_dir", R"({"path":"/p","name":null})", R"({"cmd":"link","path":"/p","name":null})", R"({"message":"done"})", R"("done")"},
  {"link_dir", R"({"path":"/p","name":""})", R"({"cmd":"link","path":"/p","name":""})", R"({"message":"done"})", R"("done")"},
  {"unlink_site", R"({"name":"a"})", R"({"cmd":"unlink","name":"a"})", R"({"message":"done"})", R"("done")"},
  {"create_site", R"({"name":"n","parent":"/p","kind":"laravel","initGit":true})",
   R"({"cmd":"create_site","name":"n","parent":"/p","kind":"laravel","php":null,"init_git":true})", R"({"message":"created"})", R"("created")"},
  {"proxy_site", R"({"name":"a","url":"http://127.0.0.1:3000"})", R"({"cmd":"proxy","name":"a","url":"http://127.0.0.1:3000"})", R"({"message":"done"})", R"("done")"},
  {"forget_site", R"({"name":"a"})", R"({"cmd":"forget_site","name":"a"})", R"({"message":"done"})", R"("done")"},
  {"php_install", R"({"version":"8.4"})", R"({"cmd":"php_install","version":"8.4","variant":null})", R"({"message":"done"})", R"("done")"},
  {"node_install", R"({"version":"22"})", R"({"cmd":"node_install","version":"22"})", R"({"message":"done"})", R"("done")"},
  {"service_install", R"({"key":"redis"})", R"({"cmd":"service_install","key":"redis"})", R"({"message":"done"})", R"("done")"},
  {"service_start", R"({"key":"redis"})", R"({"cmd":"service_start","key":"redis"})", R"({"message":"done"})", R"("done")"},
  {"service_stop", R"({"key":"redis"})", R"({"cmd":"service_stop","key":"redis"})", R"({"message":"done"})", R"("done")"},
  {"service_restart", R"({"key":"redis"})", R"({"cmd":"service_restart","key":"redis"})", R"({"message":"done"})", R"("done")"},
  {"service_set_port", R"({"key":"mysql","port":65535})", R"({"cmd":"service_set_port","key":"mysql","port":65535})", R"({"message":"done"})", R"("done")"},
  {"service_set_port", R"({"key":"mysql","port":0})", R"({"cmd":"service_set_port","key":"mysql","port":0})", R"({"message":"done"})", R"("done")"},
  {"env_snippet", "{}", R"({"cmd":"env_snippet","site":null})", R"({"message":"DB_HOST=127.0.0.1\n"})", R"("DB_HOST=127.0.0.1\n")"},
  {"update_settings", R"({"patch":{"tld":"test","extra":1}})",
   R"({"cmd":"update_settings","patch":{"tld":"test","default_php":null,"auto_start":null,"http_port":null,"https_port":null,"dns_port":null,"mail_enabled":null,"mail_port":null}})",
   R"({"message":"done"})", R"("done")"},
  {"update_settings", R"({"patch":{}})",
   R"({"cmd":"update_settings","patch":{"tld":null,"default_php":null,"auto_start":null,"http_port":null,"https_port":null,"dns_port":null,"mail_enabled":null,"mail_port":null}})",
   R"({"message":"done"})", R"("done")"},
  {"update_settings", R"({"patch":["t","8.3",true,80,443,53,false,1025]})",
   R"({"cmd":"update_settings","patch":{"tld":"t","default_php":"8.3","auto_start":true,"http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"mail_port":1025}})",
   R"({"settings":{"tld":"t","default_php":"8.3","auto_start":true,"http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"mail_port":1025,"parked":[],"php_versions":[]}})", R"("ok")"},
  {"mail_clear", "{}", R"({"cmd":"mail_clear"})", R"({"message":"done"})", R"("done")"},
  {"tunnel_stop", R"({"site":"s"})", R"({"cmd":"tunnel_stop","site":"s"})", R"({"message":"done"})", R"("done")"},
  {"dev_start", R"({"site":"s"})", R"({"cmd":"dev_start","site":"s"})", R"({"message":"done"})", R"("done")"},
  {"dev_stop", R"({"site":"s"})", R"({"cmd":"dev_stop","site":"s"})", R"({"message":"done"})", R"("done")"},
  {"docker_control", R"({"id":"abc","action":"restart"})", R"({"cmd":"docker_control","id":"abc","action":"restart"})", R"({"message":"done"})", R"("done")"},
  {"mysql_migrate", R"({"host":"127.0.0.1","port":3306,"user":"root","password":"pw"})",
   R"({"cmd":"mysql_migrate","host":"127.0.0.1","port":3306,"user":"root","password":"pw"})", R"({"message":"done"})", R"("done")"},
  {"db_convert", R"({"source":{"kind":"mysql"},"target":["sqlite","",0,"","","","/tmp/a.db"]})",
   R"({"cmd":"db_convert","source":{"kind":"mysql","host":"","port":0,"user":"","password":"","database":"","path":""},"target":{"kind":"sqlite","host":"","port":0,"user":"","password":"","database":"","path":"/tmp/a.db"}})",
   R"({"message":"converted"})", R"("converted")"},
  {"stop_daemon", "{}", R"({"cmd":"shutdown"})", R"({"message":"bye"})", R"("bye")"},
};
// clang-format on

void PrintTo(const ForwardCase& c, std::ostream* os) {
  *os << c.command << " " << c.args;
}

// Joins the shared daemon with a table row as the parameter, so the rows become separate tests
// that still talk to one daemon process.
class Forwarding : public DaemonSuite, public ::testing::WithParamInterface<ForwardCase> {};

// Runs once per table row and covers the successful path in both directions; refusals and failures
// have their own tests further down.
TEST_P(Forwarding, SendsOneRequestAndWritesThePageForm) {
  const ForwardCase& c = GetParam();
  // The payload is pasted in as text and not rebuilt, so its keys reach the command in the order
  // the row gives them. In the `sql_capture_set` row `note` comes first in the reply and second in
  // the result, which shows that the command sets the output order itself.
  answer_every_request_with(std::string(R"({"ok":true,"error":null,"data":)") + c.data + "}");
  // Parsing sorts an object's keys, so the order expected in the request line cannot come from the
  // page's arguments. For `create_site` the line runs name, parent, kind, php, init_git, an order
  // fixed by the command.
  auto [outcome, requests] = call_logged(c.command, json::parse(c.args));
  // On a failure `text` holds the error, so printing it here tells why the call was refused.
  EXPECT_TRUE(outcome.ok) << outcome.text;
  EXPECT_EQ(outcome.text, c.value);
  // Comparing with a one-element vector also fails when the command sends nothing or sends its
  // request twice.
  EXPECT_EQ(requests, std::vector<std::string>{c.request});
}

INSTANTIATE_TEST_SUITE_P(Table, Forwarding, ::testing::ValuesIn(kForwardCases),
                         [](const auto& param_info) {
                           // The index is needed because commands repeat in the table and
                           // GoogleTest requires unique names: the two `mail_get` rows become
                           // mail_get_4 and mail_get_5. Inserting a row shifts the numbers of
                           // those after it, which matters to anyone filtering by full test name.
                           return std::string(param_info.param.command) + "_" +
                                  std::to_string(param_info.index);
                         });

// The data commands and the one payload each accepts; any other payload is
// refused, even one that carries the same records.
struct DataRow {
  // The action table below uses this struct too. The table a command is listed in decides which
  // answer to a foreign payload is expected of it.
  const char* command;
  // Has to be readable by the command, with its required arguments present. Otherwise the call
  // would fail on its arguments before any request was sent, and the reply under test would never
  // be looked at.
  const char* args;
};

// clang-format off
const DataRow kDataRows[] = {
  {"list_sites", "{}"}, {"site_fit", "{}"}, {"doctor", "{}"}, {"mail_list", "{}"},
  {"mail_get", R"({"id":1})"}, {"get_settings", "{}"}, {"service_list", "{}"},
  {"request_chain", R"({"id":1})"}, {"explain_request", R"({"id":1})"},
  {"sql_capture_set", R"({"on":true})"}, {"sql_capture_status", "{}"},
  {"replay_request", R"({"id":1})"}, {"request_to_test", R"({"id":1,"format":"f"})"},
  {"hook_list", R"({"limit":1})"}, {"hook_detail", R"({"id":1})"},
  {"hook_replay_to", R"({"id":1,"to":"t"})"}, {"hook_to_test", R"({"id":1,"format":"f"})"},
  {"hook_clear", "{}"}, {"php_versions", "{}"}, {"get_status", "{}"}, {"log_sources", "{}"},
  {"log_entries", R"({"path":"p","limit":1})"}, {"node_list", "{}"},
  {"tunnel_start", R"({"site":"s"})"}, {"dev_list", "{}"}, {"debug_status", "{}"},
  {"debug_set", R"({"enable":true})"}, {"tunnel_list", "{}"}, {"tunnel_requests", "{}"},
  {"request_log", R"({"limit":1})"}, {"request_detail", R"({"id":1})"},
};
// Commands that want a message's text and settle for "ok" otherwise. The name does not tell the
// kind: `mail_clear` belongs here, while `hook_clear` sits in the table above because it insists
// on a message and then gives the page null. A command put in the wrong table fails its test,
// since one kind refuses the pong payload and the other accepts it.
const DataRow kActionRows[] = {
  {"secure_site", R"({"name":"a","enable":true})"}, {"isolate_site", R"({"name":"a"})"},
  {"site_node", R"({"name":"a"})"}, {"park_dir", R"({"path":"p"})"}, {"unpark_dir", R"({"path":"p"})"},
  {"link_dir", R"({"path":"p"})"}, {"unlink_site", R"({"name":"a"})"},
  {"create_site", R"({"name":"a","parent":"p","kind":"k","initGit":false})"},
  {"proxy_site", R"({"name":"a","url":"u"})"}, {"stop_daemon", "{}"}, {"mail_clear", "{}"},
  {"update_settings", R"({"patch":{}})"}, {"php_install", R"({"version":"8"})"},
  {"service_install", R"({"key":"k"})"}, {"service_start", R"({"key":"k"})"},
  {"service_stop", R"({"key":"k"})"}, {"service_restart", R"({"key":"k"})"},
  {"service_set_port", R"({"key":"k","port":1})"}, {"env_snippet", "{}"},
  {"node_install", R"({"version":"1"})"}, {"tunnel_stop", R"({"site":"s"})"},
  {"forget_site", R"({"name":"a"})"}, {"docker_control", R"({"id":"i","action":"a"})"},
  {"dev_start", R"({"site":"s"})"}, {"dev_stop", R"({"site":"s"})"},
  {"mysql_migrate", R"({"host":"h","port":1,"user":"u","password":"p"})"},
  {"db_convert", R"({"source":{"kind":"a"},"target":{"kind":"b"}})"},
};
// clang-format on

TEST_F(DaemonSuite, DataCommandsRefuseEveryOtherPayload) {
  // A payload no data command asks for.
  answer_every_request_with(R"({"ok":true,"data":{"pong":{"version":"1"}}})");
  // The reply stays the same for the whole loop, so it is set once before it. The checks do not
  // abort, and the command name is streamed into them, so one run reports all the rows that fail.
  for (const DataRow& row : kDataRows) {
    Outcome outcome = call(*ctx_, row.command, json::parse(row.args));
    EXPECT_FALSE(outcome.ok) << row.command;
    // The daemon said ok, so this refusal comes from the command. Error text is plain, without the
    // JSON quotes a successful string result carries.
    EXPECT_EQ(outcome.text, "unexpected response") << row.command;
  }
  // The same records under another variant.
  struct Near {
    const char* command;
    const char* args;
    // The `data` part of the reply, keyed by a kind of payload other than the one this command
    // takes.
    const char* data;
  };
  // The first four rows swap neighbours: `hook_list` takes `hooks` and is given `requests`, and
  // `request_log` the reverse; `php_versions` and `node_list` are crossed the same way. The lists
  // are empty, so nothing but the key can cause the refusal. `hook_clear` shows that a command
  // which discards its payload still checks its kind, and `request_to_test` that a text under
  // `message` does not pass for one under `generated`.
  const Near near[] = {
      {"hook_list", R"({"limit":1})", R"({"requests":[]})"},
      {"request_log", R"({"limit":1})", R"({"hooks":[]})"},
      {"php_versions", "{}", R"({"nodes":[]})"},
      {"node_list", "{}", R"({"php_versions":[]})"},
      {"hook_clear", "{}", R"({"sites":[]})"},
      {"request_to_test", R"({"id":1,"format":"f"})", R"({"message":"x"})"},
  };
  for (const Near& n : near) {
    // Set anew for each row, because the payload differs. The envelope has no `error` key here,
    // where the forwarding test sends a null one; both forms are read as a success.
    answer_every_request_with(std::string(R"({"ok":true,"data":)") + n.data + "}");
    Outcome outcome = call(*ctx_, n.command, json::parse(n.args));
    EXPECT_EQ(outcome.text, "unexpected response") << n.command << " " << n.data;
  }
}

// The counterpart of the data command test. An action has already been carried out when the daemon
// says ok, so a payload that is not a message is no reason to report a failure.
TEST_F(DaemonSuite, ActionCommandsAnswerOkForAnyOtherPayload) {
  // The same pong payload that the data commands refuse, so the two tests differ in the kind of
  // command and not in the reply.
  answer_every_request_with(R"({"ok":true,"data":{"pong":{"version":"1"}}})");
  for (const DataRow& row : kActionRows) {
    Outcome outcome = call(*ctx_, row.command, json::parse(row.args));
    EXPECT_TRUE(outcome.ok) << row.command << ": " << outcome.text;
    // The quotes belong to the expected text: the result is a JSON string of four characters, not
    // the bare word.
    EXPECT_EQ(outcome.text, R"("ok")") << row.command;
  }
}

// The daemon's own failures reach the page unchanged, for both kinds.
TEST_F(DaemonSuite, DaemonFailuresPassThrough) {
  struct Case {
    // The whole reply line and not just its payload, because these cases vary `ok` and `error`
    // themselves.
    const char* reply;
    const char* text;
  };
  // In order: a false `ok` wins even when a message is present, so an action command reports the
  // error and not "x". An empty error stays empty, while an absent one gets a default text. A null
  // payload is a failure for action commands too, although they accept any other kind. The last
  // reply lacks `ok` and cannot be read at all; column 2 is where the two-character object ends.
  const Case cases[] = {
      {R"({"ok":false,"error":"no such site","data":{"message":"x"}})", "no such site"},
      {R"({"ok":false,"error":""})", ""},
      {R"({"ok":false})", "unknown daemon error"},
      {R"({"ok":true,"data":null})", "empty daemon response"},
      {R"({})", "daemon unreachable: json: missing field `ok` at line 1 column 2"},
  };
  for (const Case& c : cases) {
    answer_every_request_with(c.reply);
    // Two data commands followed by two action commands. All four take no arguments, so one empty
    // object serves them all and no argument error can hide the daemon's.
    for (const char* command : {"hook_clear", "list_sites", "mail_clear", "stop_daemon"}) {
      Outcome outcome = call(*ctx_, command, json::object());
      EXPECT_FALSE(outcome.ok) << command << " " << c.reply;
      EXPECT_EQ(outcome.text, c.text) << command << " " << c.reply;
    }
  }
}

// A command whose arguments cannot be read sends nothing at all.
TEST_F(DaemonSuite, ArgumentErrorsSendNothing) {
  // A reply that would make both calls below succeed, so a failure can come only from reading the
  // arguments.
  answer_every_request_with(R"({"ok":true,"data":{"message":"x"}})");
  // `park_dir` needs a `path`, and the empty object has none.
  const auto [outcome, requests] = call_logged("park_dir", json::object());
  EXPECT_FALSE(outcome.ok);
  // Holds because `call_logged` returns just the lines added during this call; the shared log
  // itself need not be empty.
  EXPECT_TRUE(requests.empty());
  // 70000 is above 65535, the highest port number. The bad value sits inside the patch, and the
  // whole command is refused for it: the field is not dropped and the rest sent, as happens with
  // the unknown key `extra` in the forwarding table.
  const auto [patch_outcome, patch_requests] =
      call_logged("update_settings", json::parse(R"({"patch":{"http_port":70000}})"));
  EXPECT_FALSE(patch_outcome.ok);
  EXPECT_TRUE(patch_requests.empty());
}

}  // namespace
}  // namespace pelto::commands
