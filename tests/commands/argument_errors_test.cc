// Arguments that cannot be read are refused with the invalid-arguments text,
// from the command's own task, before anything is sent: here the daemon
// socket does not exist, so any call that got as far as the daemon would
// answer "daemon unreachable: …" instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "call_helper.h"
#include "commands/args.h"
#include "commands/context.h"
#include "commands/invoke.h"

namespace pelto::commands {
namespace {

using nlohmann::json;
using testing::call;
using testing::PendingCall;

// Compares, to the byte, the texts with which commands and the shell's own reader refuse
// arguments. A table pairs a command and its JSON arguments with the expected text, and one
// parameterized test sends each row through call on a Context that the suite shares. A second
// table needs no Context: it reaches read_arg through function pointers. The remaining tests use
// the fixture's Context for what a table row cannot express, a byte payload and names that are not
// registered.
struct ArgumentCase {
  // Looked up by invoke_handler. A misspelt name would come back from call as the not-found text
  // and fail the comparison.
  const char* command;
  // Parsed only inside the test, so the spelling of a number is part of the case: 5 is an integer,
  // but 5.0 and 1e3 become floating point, and so does 18446744073709551616, one more than a u64
  // can hold. The whole value may also be null or an array, which reads like an object without the
  // key.
  const char* args;  // JSON text
  // The complete answer. The argument is named by the key the caller must send, so init_git in the
  // input still leaves initGit missing. A fault deeper inside is reported under the outer argument
  // alone: an http_port of 70000 is blamed on patch. An integer outside the range is an invalid
  // value (65536 for u16, which ends at 65535), while a value of another kind, such as 1.5 or a
  // string, is an invalid type.
  const char* error;
};

// clang-format off
const ArgumentCase kCases[] = {
  // Absent keys, and argument values that are no object.
  {"park_dir", R"({})", "invalid args `path` for command `park_dir`: command park_dir missing required key path"},
  {"park_dir", R"(null)", "invalid args `path` for command `park_dir`: command park_dir missing required key path"},
  {"park_dir", R"(["/a"])", "invalid args `path` for command `park_dir`: command park_dir missing required key path"},
  {"park_dir", R"({"Path":"/a"})", "invalid args `path` for command `park_dir`: command park_dir missing required key path"},
  {"create_site", R"({"name":"a","parent":"/p","kind":"php","php":null,"init_git":true})",
   "invalid args `initGit` for command `create_site`: command create_site missing required key initGit"},
  {"update_settings", R"({})", "invalid args `patch` for command `update_settings`: command update_settings missing required key patch"},
  {"db_convert", R"({"target":{"kind":"sqlite"}})", "invalid args `source` for command `db_convert`: command db_convert missing required key source"},
  // The first argument that cannot be read is the one reported.
  {"log_entries", R"({"limit":"x"})", "invalid args `path` for command `log_entries`: command log_entries missing required key path"},
  {"log_entries", R"({"path":"/l","limit":"x"})", "invalid args `limit` for command `log_entries`: invalid type: string \"x\", expected usize"},
  {"mysql_migrate", R"({"host":"h","port":70000,"user":5})", "invalid args `port` for command `mysql_migrate`: invalid value: integer `70000`, expected u16"},
  // Texts.
  {"link_dir", R"({"path":"/a","name":7})", "invalid args `name` for command `link_dir`: invalid type: integer `7`, expected a string"},
  {"secure_site", R"({"name":null,"enable":true})", "invalid args `name` for command `secure_site`: invalid type: null, expected a string"},
  {"log_entries", R"({"path":[],"limit":1})", "invalid args `path` for command `log_entries`: invalid type: sequence, expected a string"},
  {"log_entries", R"({"path":{},"limit":1})", "invalid args `path` for command `log_entries`: invalid type: map, expected a string"},
  {"tunnel_start", R"({"subdomain":"x"})", "invalid args `site` for command `tunnel_start`: command tunnel_start missing required key site"},
  {"tunnel_start", R"({"site":"a","subdomain":false})", "invalid args `subdomain` for command `tunnel_start`: invalid type: boolean `false`, expected a string"},
  {"tunnel_start", R"({"site":"a","basicAuth":2.5})", "invalid args `basicAuth` for command `tunnel_start`: invalid type: floating point `2.5`, expected a string"},
  // Booleans.
  {"secure_site", R"({"name":"a","enable":"yes"})", "invalid args `enable` for command `secure_site`: invalid type: string \"yes\", expected a boolean"},
  {"sql_capture_set", R"({"on":1})", "invalid args `on` for command `sql_capture_set`: invalid type: integer `1`, expected a boolean"},
  {"debug_set", R"({"enable":null})", "invalid args `enable` for command `debug_set`: invalid type: null, expected a boolean"},
  // Unsigned integers: no strings of digits, no fractions, no exponents.
  {"mail_get", R"({"id":"5"})", "invalid args `id` for command `mail_get`: invalid type: string \"5\", expected u64"},
  {"mail_get", R"({"id":-1})", "invalid args `id` for command `mail_get`: invalid value: integer `-1`, expected u64"},
  {"mail_get", R"({"id":1.5})", "invalid args `id` for command `mail_get`: invalid type: floating point `1.5`, expected u64"},
  {"mail_get", R"({"id":5.0})", "invalid args `id` for command `mail_get`: invalid type: floating point `5.0`, expected u64"},
  {"mail_get", R"({"id":1e3})", "invalid args `id` for command `mail_get`: invalid type: floating point `1000.0`, expected u64"},
  {"mail_get", R"({"id":18446744073709551616})", "invalid args `id` for command `mail_get`: invalid type: floating point `18446744073709552000.0`, expected u64"},
  {"mail_get", R"({"id":1e-7})", "invalid args `id` for command `mail_get`: invalid type: floating point `0.0000001`, expected u64"},
  {"mail_get", R"({"id":"a\"b\\c\n\u0001é"})", "invalid args `id` for command `mail_get`: invalid type: string \"a\\\"b\\\\c\\n\\u{1}é\", expected u64"},
  {"request_detail", R"({"id":null})", "invalid args `id` for command `request_detail`: invalid type: null, expected u64"},
  {"service_set_port", R"({"key":"mysql","port":65536})", "invalid args `port` for command `service_set_port`: invalid value: integer `65536`, expected u16"},
  {"service_set_port", R"({"key":"mysql","port":-1})", "invalid args `port` for command `service_set_port`: invalid value: integer `-1`, expected u16"},
  {"hook_list", R"({"limit":-3})", "invalid args `limit` for command `hook_list`: invalid value: integer `-3`, expected usize"},
  {"hook_list", R"({"limit":true})", "invalid args `limit` for command `hook_list`: invalid type: boolean `true`, expected usize"},
  {"hook_list", R"({"limit":[1]})", "invalid args `limit` for command `hook_list`: invalid type: sequence, expected usize"},
  // Lists.
  {"site_activity", R"({"paths":"/a"})", "invalid args `paths` for command `site_activity`: invalid type: string \"/a\", expected a sequence"},
  {"site_activity", R"({"paths":["/a",1]})", "invalid args `paths` for command `site_activity`: invalid type: integer `1`, expected a string"},
  {"site_activity", R"({"paths":null})", "invalid args `paths` for command `site_activity`: invalid type: null, expected a sequence"},
  {"db_delete_row", R"({"key":"k","table":"t","pk":{"id":"1"}})", "invalid args `pk` for command `db_delete_row`: invalid type: map, expected a sequence"},
  {"db_delete_row", R"({"key":"k","table":"t","pk":[["id"]]})", "invalid args `pk` for command `db_delete_row`: invalid length 1, expected a tuple of size 2"},
  {"db_delete_row", R"({"key":"k","table":"t","pk":[[]]})", "invalid args `pk` for command `db_delete_row`: invalid length 0, expected a tuple of size 2"},
  {"db_delete_row", R"({"key":"k","table":"t","pk":[["id","1","x"]]})", "invalid args `pk` for command `db_delete_row`: invalid length 3, expected fewer elements in array"},
  {"db_delete_row", R"({"key":"k","table":"t","pk":[[1,"1"]]})", "invalid args `pk` for command `db_delete_row`: invalid type: integer `1`, expected a string"},
  {"db_insert_row", R"({"key":"k","table":"t","values":[["a",2]]})", "invalid args `values` for command `db_insert_row`: invalid type: integer `2`, expected a string"},
  {"db_insert_row", R"({"key":"k","table":"t","values":["a"]})", "invalid args `values` for command `db_insert_row`: invalid type: string \"a\", expected a tuple of size 2"},
  {"db_update_cell", R"({"key":"k","table":"t","column":"c","value":3,"pk":[]})", "invalid args `value` for command `db_update_cell`: invalid type: integer `3`, expected a string"},
  {"db_query", R"({"sql":"select 1"})", "invalid args `key` for command `db_query`: command db_query missing required key key"},
  // The settings patch: members in the byte order of their names.
  {"update_settings", R"({"patch":null})", "invalid args `patch` for command `update_settings`: invalid type: null, expected struct SettingsPatch"},
  {"update_settings", R"({"patch":"abc"})", "invalid args `patch` for command `update_settings`: invalid type: string \"abc\", expected struct SettingsPatch"},
  {"update_settings", R"({"patch":{"http_port":70000}})", "invalid args `patch` for command `update_settings`: invalid value: integer `70000`, expected u16"},
  {"update_settings", R"({"patch":{"mail_port":-1}})", "invalid args `patch` for command `update_settings`: invalid value: integer `-1`, expected u16"},
  {"update_settings", R"({"patch":{"dns_port":1.5}})", "invalid args `patch` for command `update_settings`: invalid type: floating point `1.5`, expected u16"},
  {"update_settings", R"({"patch":{"https_port":"443"}})", "invalid args `patch` for command `update_settings`: invalid type: string \"443\", expected u16"},
  {"update_settings", R"({"patch":{"tld":5,"auto_start":"x"}})", "invalid args `patch` for command `update_settings`: invalid type: string \"x\", expected a boolean"},
  {"update_settings", R"({"patch":{"tld":5,"mail_enabled":"x"}})", "invalid args `patch` for command `update_settings`: invalid type: string \"x\", expected a boolean"},
  {"update_settings", R"({"patch":{"tld":5,"default_php":true}})", "invalid args `patch` for command `update_settings`: invalid type: boolean `true`, expected a string"},
  {"update_settings", R"({"patch":[null,null,null,null,null,null,null]})", "invalid args `patch` for command `update_settings`: invalid length 7, expected struct SettingsPatch with 8 elements"},
  {"update_settings", R"({"patch":[null,null,null,null,null,null,null,null,null]})", "invalid args `patch` for command `update_settings`: invalid length 9, expected fewer elements in array"},
  {"update_settings", R"({"patch":[null,5]})", "invalid args `patch` for command `update_settings`: invalid type: integer `5`, expected a string"},
  {"update_settings", R"({"patch":[null,null,null,null,null,null,null,null,null,"x"]})", "invalid args `patch` for command `update_settings`: invalid length 10, expected fewer elements in array"},
  // Database endpoints, read in order: source, then target.
  {"db_convert", R"({"source":{"host":"x"},"target":5})", "invalid args `source` for command `db_convert`: missing field `kind`"},
  {"db_convert", R"({"source":{"kind":"mysql"},"target":5})", "invalid args `target` for command `db_convert`: invalid type: integer `5`, expected struct DbConnSpec"},
  {"db_convert", R"({"source":{"kind":"mysql","port":70000},"target":{}})", "invalid args `source` for command `db_convert`: invalid value: integer `70000`, expected u16"},
  {"db_convert", R"({"source":{"kind":"mysql","host":null},"target":{}})", "invalid args `source` for command `db_convert`: invalid type: null, expected a string"},
  {"db_convert", R"({"source":[],"target":{}})", "invalid args `source` for command `db_convert`: invalid length 0, expected struct DbConnSpec with 7 elements"},
  {"db_convert", R"({"source":["sqlite","",0,"","","","/a",""],"target":{}})", "invalid args `source` for command `db_convert`: invalid length 8, expected fewer elements in array"},
};
// clang-format on

void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.command << " " << c.args;
}

// Derives from TestWithParam for the table test, but the TEST_F tests below use it too. Those have
// no parameter, so they must not call GetParam.
class ArgumentErrors : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  // GoogleTest counts the instantiated table and the plain TEST_F tests as two suites, so this
  // runs once for each when both are selected, and each gets its own home and Context.
  static void SetUpTestSuite() {
    home_ = new testing::TempDir();
    // The final 1 replaces a PELTO_HOME that is already set, so a daemon running for the developer
    // is not the one these calls would find. setenv copies the text.
    setenv("PELTO_HOME", home_->path().c_str(), 1);
    // Created after PELTO_HOME is set, so nothing the Context reads from the environment can be
    // the earlier value.
    ctx_ = new Context();
  }
  static void TearDownTestSuite() {
    // Deleted before the home directory, because destroying the Context is what ends the tasks
    // still running on it.
    delete ctx_;
    delete home_;
  }
  static testing::TempDir* home_;
  static Context* ctx_;
};

// Both pointers are null until SetUpTestSuite fills them. As plain pointers they run no
// constructor before main and no destructor after it, which leaves the lifetime of the Context to
// the suite functions.
testing::TempDir* ArgumentErrors::home_ = nullptr;
Context* ArgumentErrors::ctx_ = nullptr;

TEST_P(ArgumentErrors, RefusedWithTheInvalidArgumentsText) {
  const ArgumentCase& c = GetParam();
  // Every row must hold well-formed JSON, since json::parse throws on anything else and the reader
  // would not be reached. The refusal comes from a task, so call waits for it, up to 20 seconds,
  // and returns "<no answer>" if none arrives, which then fails the comparison of the texts.
  Outcome outcome = call(*ctx_, c.command, json::parse(c.args));
  EXPECT_FALSE(outcome.ok);
  // The command and arguments are printed because the expected text alone does not identify a row:
  // the first four rows all expect the same message about path.
  EXPECT_EQ(outcome.text, c.error) << c.command << " " << c.args;
}

INSTANTIATE_TEST_SUITE_P(Table, ArgumentErrors, ::testing::ValuesIn(kCases),
                         [](const auto& param_info) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores. Many rows share a command, so the row's index is
                           // appended: the first two become park_dir_0 and park_dir_1. Inserting a
                           // row therefore renames the tests of all rows after it.
                           return std::string(param_info.param.command) + "_" +
                                  std::to_string(param_info.index);
                         });

// The shell's own calls read their arguments with the same reader, and word
// their failures the same way.
struct DirectCase {
  // Used only for the wording here, as nothing is looked up or run. That is why names with a colon
  // and a bar, which could not be part of a test name, fit in this table.
  const char* command;
  // The single argument that is read. Others are not looked at, so title can be read from
  // arguments that have no message.
  const char* key;
  const char* args;  // JSON text
  // An instantiation of read_error, which decides the type the argument is read as. Its signature
  // has to stay the same as this pointer's.
  std::string (*read)(const char* command, const json& args, const char* key);
  // Empty when the read is expected to succeed, as for a null given to an optional type.
  const char* error;
};

// Reduces a read to its error text, or to an empty string on success. What read_arg returns
// depends on Type, and turning it into a string lets one pointer type serve every row. The value
// itself is dropped, so the table shows that an argument was accepted, not what was read from it.
template <class Type>
std::string read_error(const char* command, const json& args, const char* key) {
  auto value = read_arg<Type>(command, args, key);
  return value ? std::string() : value.error();
}

// Runs on the test's own thread, without a Context or a task, so a failure here points at the
// reader and not at the way commands are started.
TEST(ArgumentReader, ShellCallsAreWordedLikeCommands) {
  // clang-format off
  const DirectCase cases[] = {
    {"plugin:dialog|message", "message", R"({})", read_error<Text>, "invalid args `message` for command `plugin:dialog|message`: command plugin:dialog|message missing required key message"},
    {"plugin:dialog|message", "message", R"({"message":1})", read_error<Text>, "invalid args `message` for command `plugin:dialog|message`: invalid type: integer `1`, expected a string"},
    {"plugin:dialog|message", "title", R"({"title":null})", read_error<OptionalText>, ""},
    {"plugin:dialog|open", "directory", R"({"directory":"yes"})", read_error<OptionalBool>, "invalid args `directory` for command `plugin:dialog|open`: invalid type: string \"yes\", expected a boolean"},
    {"plugin:dialog|open", "directory", R"({"directory":null})", read_error<OptionalBool>, ""},
    {"plugin:dialog|open", "title", R"({"title":5})", read_error<OptionalText>, "invalid args `title` for command `plugin:dialog|open`: invalid type: integer `5`, expected a string"},
    {"plugin:updater|download_and_install", "rid", R"({"rid":"3"})", read_error<U64>, "invalid args `rid` for command `plugin:updater|download_and_install`: invalid type: string \"3\", expected u64"},
    {"plugin:updater|download_and_install", "rid", R"({"rid":-1})", read_error<U64>, "invalid args `rid` for command `plugin:updater|download_and_install`: invalid value: integer `-1`, expected u64"},
    {"plugin:updater|download_and_install", "rid", R"(null)", read_error<U64>, "invalid args `rid` for command `plugin:updater|download_and_install`: command plugin:updater|download_and_install missing required key rid"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The rows for title show how far an optional type goes: null is accepted and gives an empty
    // text, but the number 5 is refused just as it would be for a required string.
    EXPECT_EQ(c.read(c.command, json::parse(c.args), c.key), c.error) << c.command << " " << c.args;
  }
}

// The shell may hand over a byte payload instead of an argument object;
// every argument read refuses it, while a command without arguments never
// looks at it.
TEST_F(ArgumentErrors, BytePayloadIsRefusedByTheFirstArgument) {
  // A binary value has no spelling in JSON text, so json::parse could not produce it and this case
  // cannot be a row of kCases.
  json bytes = json::binary({1, 2, 3});
  // The text differs from the one for a missing key, although path cannot be found in either case:
  // it tells the caller that the payload had the wrong form.
  Outcome park = call(*ctx_, "park_dir", bytes);
  EXPECT_EQ(park.text,
            "invalid args `path` for command `park_dir`: command park_dir expected a value for "
            "key path but the IPC call used a bytes payload");
  // link_dir also reads name, as its row in the table shows, but reading stops at the first
  // argument that fails, so only path is reported.
  Outcome link = call(*ctx_, "link_dir", bytes);
  EXPECT_EQ(link.text,
            "invalid args `path` for command `link_dir`: command link_dir expected a value for "
            "key path but the IPC call used a bytes payload");
  // Takes no arguments, so the same payload does not stop it and the command really runs.
  Outcome running = call(*ctx_, "daemon_running", bytes);
  EXPECT_TRUE(running.ok);
  // This is the command's JSON result and not an error: no daemon listens under the suite's
  // temporary home.
  EXPECT_EQ(running.text, "false");
}

// Names are matched whole and byte for byte; the not-found answer repeats the
// name as it was sent.
TEST_F(ArgumentErrors, UnknownNamesAreNotRegistered) {
  // Several entries would match under a looser comparison: List_sites if case were ignored,
  // "list_sites " if spaces were trimmed, and list or open if a prefix were enough, as of
  // list_sites and open_url.
  for (const char* name :
       {"List_sites", "list_sites ", "", "list", "plugin:app|version", "db_connections_", "open"}) {
    // A new one for each name, so an answer to one call cannot be taken for an answer to the next.
    PendingCall pending;
    // False means that the name was not taken and that the reply is left unused. The caller then
    // words the not-found answer itself, as call does in the helper.
    EXPECT_FALSE(invoke_handler(*ctx_, name, json::object(), pending.reply())) << name;
    // An answer given here as well would make two for one call, since the caller already answers
    // when it gets false.
    EXPECT_FALSE(pending.answered());
  }
}

}  // namespace
}  // namespace pelto::commands
