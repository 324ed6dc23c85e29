// Decoding of the runtime, log, tunnel and debugger records and of the
// database snapshot and branch records.

#include <gtest/gtest.h>

#include <string>

#include "reply_outcome.h"

namespace pelto::ipc {
namespace {

using testing::Case;
using testing::decoded;
using testing::reply;

// Records may arrive as objects with members out of order or as arrays in declared order, and one
// list may mix the two. The outcome puts members back in declared order and leaves out version or
// context when it is null or absent. The array form is stricter: ["20",true] fails with length 2,
// although an object may leave version out.
TEST(RuntimeRecordsTest, VersionsLogsAndTunnels) {
  // reply() puts 18 characters before the payload, so the payload's first brace is column 19 and
  // changing that prefix would shift the columns expected here. For {"nodes":[["20",true]]} the
  // inner bracket closes at column 39, where the short array is reported. A bad number is reported
  // at its last character: -1 fills columns 47 and 48. Being whole is not enough for a u64 either,
  // because 1e3 is read as the floating point 1000.0 and refused.
  const Case cases[] = {
      {reply(
           R"({"nodes":[{"major":"20","installed":true},{"installed":false,"major":"22","version":null},["18",true,"18.20.1"]]})"),
       decoded(
           "nodes",
           R"([{"major":"20","installed":true},{"major":"22","installed":false},{"major":"18","installed":true,"version":"18.20.1"}])")},
      {reply(R"({"php_versions":[["8.3",true,null]]})"),
       decoded("php_versions", R"([{"major":"8.3","installed":true}])")},
      {reply(R"({"nodes":[["20",true]]})"),
       "invalid length 2, expected struct NodeVersion with 3 elements at line 1 column 39"},
      {reply(R"({"nodes":[{"installed":true}]})"), "missing field `major` at line 1 column 46"},
      {reply(R"({"log_sources":[{"kind":"php","path":"/l/php.log","name":"PHP"}]})"),
       decoded("log_sources", R"([{"name":"PHP","path":"/l/php.log","kind":"php"}])")},
      {reply(R"({"log_sources":[["PHP","/l/php.log"]]})"),
       "invalid length 2, expected struct LogSource with 3 elements at line 1 column 54"},
      {reply(
           R"({"log_entries":[{"level":"ERROR","datetime":"","message":"m","context":""},["INFO","t","n",null],{"level":"W","datetime":"t","message":"x"}]})"),
       decoded(
           "log_entries",
           R"([{"level":"ERROR","datetime":"","message":"m","context":""},{"level":"INFO","datetime":"t","message":"n"},{"level":"W","datetime":"t","message":"x"}])")},
      {reply(R"({"log_entries":[["INFO","t","n"]]})"),
       "invalid length 3, expected struct LogEntry with 4 elements at line 1 column 50"},
      {reply(R"({"tunnels":[["shop","https://a.example","a.example",1718000000000,12]]})"),
       decoded(
           "tunnels",
           R"([{"site":"shop","public_url":"https://a.example","public_host":"a.example","started_at_ms":1718000000000,"request_count":12}])")},
      {reply(R"({"tunnels":[["shop","u","h",-1,0]]})"),
       "invalid value: integer `-1`, expected u64 at line 1 column 48"},
      {reply(R"({"tunnels":[["shop","u","h",1.5,0]]})"),
       "invalid type: floating point `1.5`, expected u64 at line 1 column 49"},
      {reply(R"({"tunnels":[["shop","u","h",1e3,0]]})"),
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 49"},
      {reply(
           R"({"tunnel_requests":[{"duration_ms":4,"status":0,"path":"/","method":"GET","at_unix_ms":18446744073709551615,"site":"shop"}]})"),
       decoded(
           "tunnel_requests",
           R"([{"site":"shop","at_unix_ms":18446744073709551615,"method":"GET","path":"/","status":0,"duration_ms":4}])")},
      {reply(R"({"tunnel_requests":[["shop",1,"GET","/",65536,4]]})"),
       "invalid value: integer `65536`, expected u16 at line 1 column 63"},
      {reply(R"({"tunnel_requests":[["shop",1,"GET","/",200]]})"),
       "invalid length 5, expected struct TunnelRequestEntry with 6 elements at line 1 column 62"},
      {reply(R"({"nodes":[]})"), decoded("nodes", "[]")},
      {reply(R"({"dev_sites":[]})"), decoded("dev_sites", "[]")},
      {reply(R"({"dev_sites":null})"),
       "invalid type: null, expected a sequence at line 1 column 35"},
  };
  // check() records the reply line in the trace and uses a non-fatal comparison, so a failing row
  // names its own input and the later rows still run.
  for (const auto& c : cases) testing::check(c);
}

// Unlike the lists above, the payload here is a single record, in object or array form, with a
// nested list that may mix both forms. Null does not stand for a missing record; it is refused
// with the name of the expected struct.
TEST(RuntimeRecordsTest, Xdebug) {
  // Lengths are counted per array, so the same message can come from two levels. [true,9003] lacks
  // builds and fails as XdebugStatus, while ["8.3","bundled"] lacks ready and fails as XdebugBuild
  // at its own closing bracket, column 57.
  const Case cases[] = {
      {reply(R"({"xdebug":{"builds":[],"port":9003,"enabled":false}})"),
       decoded("xdebug", R"({"enabled":false,"port":9003,"builds":[]})")},
      {reply(
           R"({"xdebug":[true,9003,[["8.3","bundled",true],{"ready":false,"availability":"missing","version":"8.2"}]]})"),
       decoded(
           "xdebug",
           R"({"enabled":true,"port":9003,"builds":[{"version":"8.3","availability":"bundled","ready":true},{"version":"8.2","availability":"missing","ready":false}]})")},
      {reply(R"({"xdebug":{"enabled":true,"port":9003}})"),
       "missing field `builds` at line 1 column 56"},
      {reply(R"({"xdebug":null})"),
       "invalid type: null, expected struct XdebugStatus at line 1 column 32"},
      {reply(R"({"xdebug":[true,9003,[["8.3","bundled"]]]})"),
       "invalid length 2, expected struct XdebugBuild with 3 elements at line 1 column 57"},
      {reply(R"({"xdebug":[true,9003]})"),
       "invalid length 2, expected struct XdebugStatus with 3 elements at line 1 column 39"},
  };
  for (const auto& c : cases) testing::check(c);
}

// Never written to the page; the outcome shows the decoded values.
TEST(DatabaseRecordsTest, SnapshotsAndBranches) {
  // The first seven of the eight elements, without the enclosing brackets, so that a row can close
  // the array at once or append an eighth or ninth element.
  constexpr std::string_view kSeven =
      R"("shop",true,"mysql","shop","main","feature",[["old",3,2048,false]])";
  // Stops right after the last_error key, so the text is not valid JSON by itself. Each row adds
  // the value, null or a string, and the closing brace.
  constexpr std::string_view kSevenDecoded =
      R"({"site":"shop","following":true,"engine":"mysql","database":"shop","live":"main","head":"feature","parked":[{"branch":"old","tables":3,"bytes":2048,"branch_exists":false}],"last_error":)";
  // Made into std::string because a string literal and a string_view cannot be joined with +.
  const std::string seven(kSeven);
  const std::string seven_decoded(kSevenDecoded);
  // last_error may be missing even from an array: seven elements and seven plus null both decode
  // to an explicit null, which is shown and not left out. Six elements fail because parked is
  // required. A ninth is refused where it starts: the seven fill columns 36 to 101, the null ends
  // at 106, and the extra 1 stands at 108. An empty note in a snapshot is kept, but an absent one
  // is an error.
  const Case cases[] = {
      {reply(R"({"db_branches":[[)" + seven + "]]}"),
       decoded("db_branches", "[" + seven_decoded + "null}]")},
      {reply(R"({"db_branches":[[)" + seven + ",null]]}"),
       decoded("db_branches", "[" + seven_decoded + "null}]")},
      {reply(R"({"db_branches":[[)" + seven + R"(,"lock held"]]})"),
       decoded("db_branches", "[" + seven_decoded + R"("lock held"}])")},
      {reply(
           R"({"db_branches":[{"parked":[],"head":"h","live":"l","database":"d","engine":"e","following":false,"site":"s"}]})"),
       decoded(
           "db_branches",
           R"([{"site":"s","following":false,"engine":"e","database":"d","live":"l","head":"h","parked":[],"last_error":null}])")},
      {reply(R"({"db_branches":[["shop",true,"mysql","shop","main","feature"]]})"),
       "invalid length 6, expected struct FollowedDatabase with 8 elements at line 1 column 79"},
      {reply(R"({"db_branches":[[)" + seven + R"(,null,1]]})"),
       "trailing characters at line 1 column 108"},
      {reply(R"({"db_branches":[["s",true,"e","d","l","h",null]]})"),
       "invalid type: null, expected a sequence at line 1 column 64"},
      {reply(R"({"db_branches":[["s",true,"e","d","l","h",[["b",-1,0,true]]]]})"),
       "invalid value: integer `-1`, expected u64 at line 1 column 68"},
      {reply(R"({"db_branches":[["s",true,"e","d","l","h",[["b",0.5,0,true]]]]})"),
       "invalid type: floating point `0.5`, expected u64 at line 1 column 69"},
      {reply(R"({"snapshots":[["id1","mysql","shop","/s/1.sql","2024-06-01","",123]]})"),
       decoded(
           "snapshots",
           R"([{"id":"id1","engine":"mysql","database":"shop","file":"/s/1.sql","created":"2024-06-01","note":"","bytes":123}])")},
      {reply(
           R"({"snapshots":[{"id":"1","engine":"e","database":"d","file":"f","created":"c","bytes":1}]})"),
       "missing field `note` at line 1 column 105"},
      {reply(R"({"snapshots":[["id1","mysql","shop","/s/1.sql","2024-06-01",""]]})"),
       "invalid length 6, expected struct Snapshot with 7 elements at line 1 column 81"},
  };
  for (const auto& c : cases) testing::check(c);
}

}  // namespace
}  // namespace pelto::ipc
