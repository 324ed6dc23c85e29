// Decoding of the request-capture records and of the mail records: the
// member with a default in the array form, 128-bit time stamps, header pairs,
// nested records and the messages that name "usize".

#include <gtest/gtest.h>

#include <string>

#include "reply_outcome.h"

namespace pelto::ipc {
namespace {

using testing::Case;
using testing::decoded;
using testing::reply;

// The page form of the array [7,"12:00:01",1718000000000,"shop","GET","/",200,35,true]. It is
// shared by the plain entry test and by the chains that embed the same request.
constexpr std::string_view kEntryPage =
    R"({"id":7,"time":"12:00:01","epoch_ms":1718000000000,"site":"shop","method":"GET","path":"/","status":200,"duration_ms":35,"https":true})";

// `id` has a default, and it applies in arrays too. With [] the id becomes 0 and the reader fails
// at the next element, so the message says length 1, the same as for [7]. Error columns count the
// whole reply line and come out 18 higher than the position within the payload: in
// {"requests":[[]]} the inner closing bracket is byte 15, reported as column 33.
TEST(CaptureRecordsTest, RequestEntry) {
  // Copied into a std::string so that it can be joined with + below.
  const std::string page(kEntryPage);
  // epoch_ms is a 128-bit number with its own reading rules. The largest value, ending in 455, is
  // accepted, and one more is out of range at its last digit. A minus sign is also out of range,
  // where the 64-bit members report an invalid value. Reading stops after the digits, so 1.5 and
  // 1e3 fail as a missing separator at the dot or the `e` instead of as a floating point type.
  const Case cases[] = {
      {reply(R"({"requests":[[7,"12:00:01",1718000000000,"shop","GET","/",200,35,true]]})"),
       decoded("requests", "[" + page + "]")},
      {reply(
           R"({"hooks":[{"https":false,"duration_ms":1,"status":404,"path":"/h","method":"POST","site":"api","epoch_ms":340282366920938463463374607431768211455,"time":"t"}]})"),
       decoded(
           "hooks",
           R"([{"id":0,"time":"t","epoch_ms":340282366920938463463374607431768211455,"site":"api","method":"POST","path":"/h","status":404,"duration_ms":1,"https":false}])")},
      {reply(R"({"requests":[[]]})"),
       "invalid length 1, expected struct RequestEntry with 9 elements at line 1 column 33"},
      {reply(R"({"requests":[[7]]})"),
       "invalid length 1, expected struct RequestEntry with 9 elements at line 1 column 34"},
      {reply(R"({"requests":[[7,"t",1,"s","GET","/",200,35]]})"),
       "invalid length 8, expected struct RequestEntry with 9 elements at line 1 column 61"},
      {reply(R"({"requests":[{"id":1,"epoch_ms":1}]})"),
       "missing field `time` at line 1 column 52"},
      {reply(
           R"({"requests":[[7,"t",340282366920938463463374607431768211456,"s","GET","/",200,35,true]]})"),
       "number out of range at line 1 column 77"},
      {reply(R"({"requests":[[7,"t",-1,"s","GET","/",200,35,true]]})"),
       "number out of range at line 1 column 39"},
      {reply(R"({"requests":[[7,"t",01,"s","GET","/",200,35,true]]})"),
       "invalid number at line 1 column 40"},
      {reply(R"({"requests":[[7,"t",null,"s","GET","/",200,35,true]]})"),
       "invalid number at line 1 column 39"},
      {reply(R"({"requests":[[7,"t","1","s","GET","/",200,35,true]]})"),
       "invalid number at line 1 column 39"},
      {reply(R"({"requests":[[7,"t",1.5,"s","GET","/",200,35,true]]})"),
       "expected `,` or `]` at line 1 column 40"},
      {reply(R"({"requests":[{"epoch_ms":1e3}]})"), "expected `,` or `}` at line 1 column 45"},
      {reply(R"({"requests":[[7,"t",1,"s","GET","/",200,35,true,null]]})"),
       "trailing characters at line 1 column 67"},
  };
  for (const auto& c : cases) testing::check(c);
}

// Headers are a list of pairs, not a map, so the repeated X-A keeps both values in their order.
// Each pair must have exactly two elements: one or none is an invalid length, and a third is
// reported as trailing characters at its first byte.
TEST(CaptureRecordsTest, RequestDetail) {
  // Where an error points depends on the value. The null headers end at byte 48 of the payload and
  // give column 66, the end of the value. The map in place of a pair opens at byte 46, but gives
  // column 63, one before its brace, because it is refused without being consumed.
  const Case cases[] = {
      {reply(
           R"({"request_detail":{"id":3,"method":"POST","host":"shop.test","path":"/p","https":false,"status":201,"headers":[["Accept","*/*"],["X-A","1"],["X-A","2"]],"body":"{\"a\":1}\n","body_truncated":true}})"),
       decoded(
           "request_detail",
           R"({"id":3,"method":"POST","host":"shop.test","path":"/p","https":false,"status":201,"headers":[["Accept","*/*"],["X-A","1"],["X-A","2"]],"body":"{\"a\":1}\n","body_truncated":true})")},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,[],"",false]})"),
       decoded(
           "request_detail",
           R"({"id":3,"method":"GET","host":"h","path":"/","https":true,"status":200,"headers":[],"body":"","body_truncated":false})")},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,[["Accept"]],"",false]})"),
       "invalid length 1, expected a tuple of size 2 at line 1 column 73"},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,[[]],"",false]})"),
       "invalid length 0, expected a tuple of size 2 at line 1 column 65"},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,[["a","b","c"]],"",false]})"),
       "trailing characters at line 1 column 73"},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,null,"",false]})"),
       "invalid type: null, expected a sequence at line 1 column 66"},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,[{"a":"b"}],"",false]})"),
       "invalid type: map, expected a tuple of size 2 at line 1 column 63"},
      {reply(R"({"request_detail":[3,"GET","h","/",true,200,[["a",1]],"",false]})"),
       "invalid type: integer `1`, expected a string at line 1 column 69"},
  };
  for (const auto& c : cases) testing::check(c);
}

// Nested records follow the same rules as top-level ones, so one chain is written as arrays and as
// shuffled objects, and both must give the same page text. It appears once more inside `explain`.
TEST(CaptureRecordsTest, ChainsExplainAndSqlCapture) {
  const std::string entry(kEntryPage);
  constexpr std::string_view kMetrics = R"({"duration_ms":40,"email_count":1,"query_count":2})";
  const std::string metrics(kMetrics);
  // The window's end is 2 to the power of 64, one more than an unsigned 64-bit integer can hold,
  // so it would not survive a narrower type.
  const std::string chain_page =
      R"({"request":)" + entry +
      R"(,"window_start_ms":1718000000000,"window_end_ms":18446744073709551616,"emails":[],"queries":[{"epoch_ms":1718000000001,"engine":"mysql","sql":"select 1"}],"metrics":)" +
      metrics + "}";
  // By position: request, window start, window end, emails, queries, metrics. The metrics [40,1,2]
  // are duration, email count and query count.
  const std::string chain_array =
      R"([[7,"12:00:01",1718000000000,"shop","GET","/",200,35,true],1718000000000,18446744073709551616,[],[[1718000000001,"mysql","select 1"]],[40,1,2]])";
  // A window chain has no request and puts queries before emails, the reverse of a request chain,
  // so their arrays cannot be swapped. When several members are missing, the first in the record's
  // order is named: the row without `queries` and `metrics` reports `queries`. Among the metrics,
  // a negative duration is refused as u64 and a negative count as usize, so the message shows
  // which kind of member failed.
  const Case cases[] = {
      {reply(R"({"request_chain":)" + chain_array + "}"), decoded("request_chain", chain_page)},
      {reply(
           R"({"request_chain":{"metrics":{"query_count":2,"email_count":1,"duration_ms":40},"queries":[{"sql":"select 1","engine":"mysql","epoch_ms":1718000000001}],"emails":[],"window_end_ms":18446744073709551616,"window_start_ms":1718000000000,"request":{"https":true,"duration_ms":35,"status":200,"path":"/","method":"GET","site":"shop","epoch_ms":1718000000000,"time":"12:00:01","id":7}}})"),
       decoded("request_chain", chain_page)},
      {reply(
           R"({"explain":{"summary":"500 on /","is_error":true,"request":[3,"GET","h","/",true,500,[],"",false],"chain":)" +
           chain_array + R"(,"logs":[]}})"),
       decoded(
           "explain",
           R"({"summary":"500 on /","is_error":true,"request":{"id":3,"method":"GET","host":"h","path":"/","https":true,"status":500,"headers":[],"body":"","body_truncated":false},"chain":)" +
               chain_page + R"(,"logs":[]})")},
      {reply(R"({"window_chain":[1,2,[[3,"pg","select 2"]],[],[0,0,0]]})"),
       decoded(
           "window_chain",
           R"({"window_start_ms":1,"window_end_ms":2,"queries":[{"epoch_ms":3,"engine":"pg","sql":"select 2"}],"emails":[],"metrics":{"duration_ms":0,"email_count":0,"query_count":0}})")},
      {reply(R"({"window_chain":{"window_start_ms":1,"window_end_ms":2,"emails":[]}})"),
       "missing field `queries` at line 1 column 85"},
      {reply(R"({"window_chain":null})"),
       "invalid type: null, expected struct WindowChain at line 1 column 38"},
      {reply(R"({"request_chain":{"request":null}})"),
       "invalid type: null, expected struct RequestEntry at line 1 column 50"},
      {reply(R"({"request_chain":[[7,"t",1,"s","GET","/",200,35,true],1,2,null,[],[0,0,0]]})"),
       "invalid type: null, expected a sequence at line 1 column 80"},
      {reply(R"({"request_chain":[[7,"t",1,"s","GET","/",200,35,true],1,2,[],[],[0,-1,0]]})"),
       "invalid value: integer `-1`, expected usize at line 1 column 87"},
      {reply(R"({"request_chain":[[7,"t",1,"s","GET","/",200,35,true],1,2,[],[],[-1,0,0]]})"),
       "invalid value: integer `-1`, expected u64 at line 1 column 85"},
      {reply(R"({"request_chain":[[7,"t",1,"s","GET","/",200,35,true],1,2,[],[],[0,0,2.5]]})"),
       "invalid type: floating point `2.5`, expected usize at line 1 column 90"},
      {reply(R"({"explain":{"summary":"s","is_error":false,"logs":null}})"),
       "invalid type: null, expected a sequence at line 1 column 72"},
      {reply(R"({"sql_capture":{"note":"on since 12:00","enabled":true}})"),
       decoded("sql_capture", R"({"enabled":true,"note":"on since 12:00"})")},
      {reply(R"({"sql_capture":{"enabled":true}})"), "missing field `note` at line 1 column 49"},
      {reply(R"({"sql_capture":null})"),
       "invalid type: null, expected struct SqlCaptureState at line 1 column 37"},
  };
  for (const auto& c : cases) testing::check(c);
}

// Never written to the page; the outcome shows the decoded values.
TEST(CaptureRecordsTest, Routes) {
  // The last three members may be absent from an object and then read as null. An array has no
  // such allowance: it needs all six elements, with null written out, and five give an invalid
  // length. A `slower` that is present must be complete, as the row without `request_id` shows;
  // its array form is since_ms, typical_ms, request_id.
  const Case cases[] = {
      {reply(R"({"routes":[{"requests":5,"route":"/","site":"shop"}]})"),
       decoded(
           "routes",
           R"([{"site":"shop","route":"/","requests":5,"typical_ms":null,"recent_ms":null,"slower":null}])")},
      {reply(R"({"routes":[["shop","/",5,10,30,[1718000000000,10,99]]]})"),
       decoded(
           "routes",
           R"([{"site":"shop","route":"/","requests":5,"typical_ms":10,"recent_ms":30,"slower":{"since_ms":1718000000000,"typical_ms":10,"request_id":99}}])")},
      {reply(R"({"routes":[["shop","/",5,null,null]]})"),
       "invalid length 5, expected struct RouteSummary with 6 elements at line 1 column 53"},
      {reply(
           R"({"routes":[{"site":"s","route":"/","requests":1,"slower":{"since_ms":1,"typical_ms":2}}]})"),
       "missing field `request_id` at line 1 column 104"},
  };
  for (const auto& c : cases) testing::check(c);
}

// `received_ms` defaults to 0 in both forms. A five-element summary therefore passes over it and
// fails at `size`, reporting length 6, while a four-element one stops earlier at `received_at` and
// reports 4.
TEST(MailRecordsTest, SummaryAndMessage) {
  // In a message object `text` and `html` may be left out and become null, but the array form
  // needs both, so nine elements are refused. An empty text stays "" and is kept apart from null.
  // Unknown members are skipped: `raw` in a summary causes no error, and the row fails on its
  // missing `id`. A negative id is refused as u64, a negative size as usize.
  const Case cases[] = {
      {reply(
           R"({"mail":[{"size":512,"received_at":"12:00","subject":"","to":[],"from":"a@x","id":1}]})"),
       decoded(
           "mail",
           R"([{"id":1,"from":"a@x","to":[],"subject":"","received_at":"12:00","received_ms":0,"size":512}])")},
      {reply(
           R"({"mail":[[1,"a@x",["b@y","c@z"],"Hi","12:00",340282366920938463463374607431768211455,9]]})"),
       decoded(
           "mail",
           R"([{"id":1,"from":"a@x","to":["b@y","c@z"],"subject":"Hi","received_at":"12:00","received_ms":340282366920938463463374607431768211455,"size":9}])")},
      {reply(R"({"mail":[[1,"a@x",[],"Hi","12:00"]]})"),
       "invalid length 6, expected struct EmailSummary with 7 elements at line 1 column 52"},
      {reply(R"({"mail":[[1,"a@x",[],"Hi"]]})"),
       "invalid length 4, expected struct EmailSummary with 7 elements at line 1 column 44"},
      {reply(R"({"mail":[{"id":1,"from":"a","to":[],"subject":"s","received_at":"r"}]})"),
       "missing field `size` at line 1 column 86"},
      {reply(R"({"mail":[{"subject":"s","raw":"x"}]})"), "missing field `id` at line 1 column 52"},
      {reply(R"({"mail":[[1,"a",null,"s","r",0,1]]})"),
       "invalid type: null, expected a sequence at line 1 column 38"},
      {reply(R"({"mail":[[1,"a",[2],"s","r",0,1]]})"),
       "invalid type: integer `2`, expected a string at line 1 column 36"},
      {reply(R"({"mail":[[1,"a",[],"s","r",0,-1]]})"),
       "invalid value: integer `-1`, expected usize at line 1 column 49"},
      {reply(R"({"mail":[[-1,"a",[],"s","r",0,1]]})"),
       "invalid value: integer `-1`, expected u64 at line 1 column 30"},
      {reply(R"({"mail":null})"), "invalid type: null, expected a sequence at line 1 column 30"},
      {reply(R"({"mail":[]})"), decoded("mail", "[]")},
      {reply(
           R"({"mail_message":{"html":null,"raw":"R","size":1,"received_ms":5,"received_at":"r","subject":"s","to":["t"],"from":"f","id":2}})"),
       decoded(
           "mail_message",
           R"({"id":2,"from":"f","to":["t"],"subject":"s","received_at":"r","received_ms":5,"size":1,"raw":"R","text":null,"html":null})")},
      {reply(R"({"mail_message":[2,"f",[],"s","r",5,1,"R","",null]})"),
       decoded(
           "mail_message",
           R"({"id":2,"from":"f","to":[],"subject":"s","received_at":"r","received_ms":5,"size":1,"raw":"R","text":"","html":null})")},
      {reply(R"({"mail_message":[2,"f",[],"s","r",5,1,"R",null]})"),
       "invalid length 9, expected struct CapturedEmail with 10 elements at line 1 column 65"},
      {reply(
           R"({"mail_message":{"id":2,"from":"f","to":[],"subject":"s","received_at":"r","size":1}})"),
       "missing field `raw` at line 1 column 102"},
  };
  for (const auto& c : cases) testing::check(c);
}

}  // namespace
}  // namespace pelto::ipc
