// The reply envelope and its payload: which lines decode to what, and the
// exact message and position of every way a line can fail.

#include "ipc/response.h"

#include <gtest/gtest.h>

#include <string>

#include "reply_outcome.h"

namespace pelto::ipc {
namespace {

using testing::Case;
using testing::outcome;

// Keys stand in the exact order and backquotes of the decoder's message, because the whole message
// is compared as one string. A payload key that is added, renamed or moved has to change here as
// well.
constexpr std::string_view kAllKeys =
    "`pong`, `status`, `sites`, `message`, `doctor`, `mail`, `mail_message`, `settings`, "
    "`services`, `log_sources`, `log_entries`, `nodes`, `php_versions`, `tunnels`, "
    "`tunnel_requests`, `xdebug`, `dev_sites`, `snapshots`, `db_branches`, `try_database`, "
    "`requests`, `request_detail`, `replayed`, `routes`, `site_fit`, `replayed_same_data`, "
    "`generated`, `hooks`, `request_chain`, `sql_capture`, `window_chain`, `explain`";

// Builds the message for a key that names no variant. `at` is the column of the key's closing
// quote: in `{"ok":true,"data":{"ping":{}}}` the text up to the second colon fills columns 1 to
// 18, the brace is 19 and `"ping"` runs from 20 to 25, hence "25". The line is fixed at 1, so this
// serves single-line input.
std::string unknown(std::string_view key, std::string_view at) {
  return "unknown variant `" + std::string(key) + "`, expected one of " + std::string(kAllKeys) +
         " at line 1 column " + std::string(at);
}

// Each case pairs a line with either the re-encoded reply or the error text. A good reply comes
// back in one canonical form: `ok`, `error`, `data` in that order, absent members written as null,
// unknown members dropped and blanks removed. The array form takes the same three values by
// position, and there a missing one is an error even where the object form lets it be absent.
TEST(ResponseTest, Envelope) {
  // Columns count from 1 and mark where decoding stopped. In `{"ok":true,"ok":false}` the repeated
  // key ends at column 15, so the duplicate is reported before its value is read. In
  // `{"ok":true,"error":nil}` the `n` at 20 starts a null and the `i` at 21 breaks it. A fourth
  // array element is reported at its first character, column 17, and not as a wrong length.
  const Case cases[] = {
      {R"({"ok":true,"error":null,"data":{"sites":[]}})",
       R"({"ok":true,"error":null,"data":{"sites":[]}})"},
      {R"([true,null,{"sites":[]}])", R"({"ok":true,"error":null,"data":{"sites":[]}})"},
      {R"( { "data" : null , "ok" : false , "error" : "no such site" } )",
       R"({"ok":false,"error":"no such site","data":null})"},
      {R"({"ok":false})", R"({"ok":false,"error":null,"data":null})"},
      {R"([false,"boom",null])", R"({"ok":false,"error":"boom","data":null})"},
      {R"({"ok":true,"extra":[1,{"x":2}],"data":null})", R"({"ok":true,"error":null,"data":null})"},
      {R"({"ok":true,"extra":{"deep":[[[[{"a":[null,true,1.5e3,"\u00e9"]}]]]]}})",
       R"({"ok":true,"error":null,"data":null})"},
      // The four positions everyone relies on.
      {R"({"ok":true,"data":{"pong":{}}})", "missing field `version` at line 1 column 28"},
      {R"([true,null])",
       "invalid length 2, expected struct Response with 3 elements at line 1 column 11"},
      {R"({})", "missing field `ok` at line 1 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
      // Envelope failures.
      {R"({"ok":true,"ok":false})", "duplicate field `ok` at line 1 column 15"},
      {R"({"error":"x"})", "missing field `ok` at line 1 column 13"},
      {R"({"error":"x","error":null,"ok":true})", "duplicate field `error` at line 1 column 20"},
      {R"(null)", "invalid type: null, expected struct Response at line 1 column 4"},
      {R"("ok")", "invalid type: string \"ok\", expected struct Response at line 1 column 4"},
      {R"(5)", "invalid type: integer `5`, expected struct Response at line 1 column 1"},
      {R"({"ok":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 11"},
      {R"({"ok":true,"error":5})",
       "invalid type: integer `5`, expected a string at line 1 column 20"},
      {R"({"ok":true,"error":nil})", "expected ident at line 1 column 21"},
      {R"([])", "invalid length 0, expected struct Response with 3 elements at line 1 column 2"},
      {R"([true,null,null,null])", "trailing characters at line 1 column 17"},
      {R"({"ok":true} x)", "trailing characters at line 1 column 13"},
      {R"({"ok":true)", "EOF while parsing an object at line 1 column 10"},
      {R"({"ok":true,})", "trailing comma at line 1 column 12"},
      {R"({ok:true})", "key must be a string at line 1 column 2"},
  };
  // A message and its position are part of one expected string, so a shift by a single column
  // fails the case.
  for (const auto& c : cases) testing::check(c);
}

// Payload cases wrapped by `reply` start at column 19, after the 18 characters of
// `{"ok":true,"data":`. Add 18 to an offset inside the payload to get the expected column. Cases
// that must end early spell out the whole line instead, because the wrapper also closes the
// envelope: in `{"message":"a"` without its brace, the wrapper's brace closes the payload and the
// envelope then hits the end at column 33.
TEST(ResponseTest, Payload) {
  using testing::decoded;
  using testing::reply;
  // Decoded members come back in the record's own order, so `database` before `engine` is returned
  // the other way round. A wrong scalar is reported at its last character, as with 70000, which
  // exceeds the u16 maximum of 65535 and fills columns 41 to 45. A wrong container is reported
  // just before its opening bracket: for `{"sites":{}}` that is column 27, the colon, whereas the
  // null in `{"sites":null}` is consumed first and gives column 31.
  const Case cases[] = {
      {reply(R"({"pong":{"version":"1.2"}})"), decoded("pong", R"({"version":"1.2"})")},
      {reply(R"({"pong":["1.2"]})"), decoded("pong", R"({"version":"1.2"})")},
      {reply(R"({"try_database":{"database":"shop","engine":"mysql","x":1}})"),
       decoded("try_database", R"({"engine":"mysql","database":"shop"})")},
      {reply(R"({"replayed":[200,35]})"),
       decoded("replayed", R"({"status":200,"duration_ms":35})")},
      {reply(R"({"replayed_same_data":{"status":0,"duration_ms":0,"data":"d"}})"),
       decoded("replayed_same_data", R"({"status":0,"duration_ms":0,"data":"d"})")},
      {reply(R"({ "message" : "site linked" })"), decoded("message", R"("site linked")")},
      {reply(R"({"generated":"tests/Feature/X.php"})"),
       decoded("generated", R"("tests/Feature/X.php")")},
      {reply(R"({"dev_sites":["a","b"]})"), decoded("dev_sites", R"(["a","b"])")},
      {reply(R"({"request_detail":null})"), decoded("request_detail", "null")},
      {reply(R"({"mail_message":null})"), decoded("mail_message", "null")},
      {reply(R"({"request_chain":null})"), decoded("request_chain", "null")},
      {reply(R"({"explain":null})"), decoded("explain", "null")},
      {reply(R"({"snapshots":[]})"), decoded("snapshots", "[]")},
      // A key alone is no payload.
      {reply(R"("sites")"),
       "invalid type: unit variant, expected newtype variant at line 1 column 25"},
      {reply(R"("pong")"),
       "invalid type: unit variant, expected struct variant at line 1 column 24"},
      {reply(R"("replayed_same_data")"),
       "invalid type: unit variant, expected struct variant at line 1 column 38"},
      {reply(R"("nope")"), unknown("nope", "24")},
      {reply(R"({"ping":{}})"), unknown("ping", "25")},
      {reply(R"({"Sites":[]})"), unknown("Sites", "26")},
      // The payload object holds exactly one member.
      {reply(R"({})"), "expected value at line 1 column 20"},
      {reply(R"({"message":"a","generated":"b"})"), "expected value at line 1 column 32"},
      {reply(R"({"message":"a")"), "EOF while parsing an object at line 1 column 33"},
      {reply(R"({5:1})"), "key must be a string at line 1 column 20"},
      {reply(R"({"message" "a"})"), "expected `:` at line 1 column 30"},
      {R"({"ok":true,"data":{"message")", "EOF while parsing an object at line 1 column 28"},
      {R"({"ok":true,"data":{)", "EOF while parsing an object at line 1 column 19"},
      {R"({"ok":true,"data":)", "EOF while parsing a value at line 1 column 18"},
      {reply("nul"), "expected ident at line 1 column 22"},
      {reply("5"), "expected value at line 1 column 19"},
      {reply("true"), "expected value at line 1 column 19"},
      {reply("[]"), "expected value at line 1 column 19"},
      // Contents of the wrong kind.
      {reply(R"({"message":5})"),
       "invalid type: integer `5`, expected a string at line 1 column 30"},
      {reply(R"({"message":null})"), "invalid type: null, expected a string at line 1 column 33"},
      {reply(R"({"dev_sites":["a",1]})"),
       "invalid type: integer `1`, expected a string at line 1 column 37"},
      {reply(R"({"sites":null})"), "invalid type: null, expected a sequence at line 1 column 31"},
      {reply(R"({"sites":{}})"), "invalid type: map, expected a sequence at line 1 column 27"},
      {reply(R"({"pong":"1.2"})"),
       "invalid type: string \"1.2\", expected struct variant ResponseData::Pong at line 1 column "
       "31"},
      {reply(R"({"pong":[]})"),
       "invalid length 0, expected struct variant ResponseData::Pong with 1 element at line 1 "
       "column 28"},
      {reply(R"({"pong":["1.2","x"]})"), "trailing characters at line 1 column 34"},
      {reply(R"({"try_database":["mysql"]})"),
       "invalid length 1, expected struct variant ResponseData::TryDatabase with 2 elements at "
       "line 1 column 43"},
      {reply(R"({"replayed":{"status":70000,"duration_ms":5}})"),
       "invalid value: integer `70000`, expected u16 at line 1 column 45"},
      {reply(R"({"replayed":{"status":200,"duration_ms":-1}})"),
       "invalid value: integer `-1`, expected u64 at line 1 column 60"},
      {reply(R"({"replayed":{"status":200,"duration_ms":1.5}})"),
       "invalid type: floating point `1.5`, expected u64 at line 1 column 61"},
      {reply(R"({"replayed":{"status":200}})"), "missing field `duration_ms` at line 1 column 44"},
      {reply(R"({"replayed_same_data":[1,2]})"),
       "invalid length 2, expected struct variant ResponseData::ReplayedSameData with 3 elements "
       "at line 1 column 45"},
  };
  // Cases are independent, so the table can grow in any order.
  for (const auto& c : cases) testing::check(c);
}

// Nesting: the envelope is the first level; 127 levels decode, 128 do not.
// Members that are skipped may nest deeper.
TEST(ResponseTest, NestingLimit) {
  // envelope, payload object, `sites`, the site, then `levels` arrays in `x`.
  auto sites_with_depth = [](int levels) {
    // `x` is no known member of a site, yet its arrays count towards the limit here, unlike
    // unknown members of the envelope. The closing brackets match the opening ones, so depth is
    // the sole thing that varies between the two calls below.
    return testing::reply(R"({"sites":[{"x":)" +
                          std::string(static_cast<std::size_t>(levels), '[') +
                          std::string(static_cast<std::size_t>(levels), ']') +
                          R"(,"name":"a","hostname":"a.test","path":"/a","document_root":"/a",)"
                          R"("driver":"php","php":"8.3","secure":false,"kind":"linked"}]})");
  };
  // Four levels surround the arrays, so 4 + 123 = 127 is the deepest line that decodes. Comparing
  // the first 36 characters is enough to tell a decoded reply from an error message.
  EXPECT_EQ(outcome(sites_with_depth(123)).substr(0, 36),
            R"({"ok":true,"error":null,"data":{"sit)");
  // One more array makes 128 levels. The text before the arrays is 33 characters long, so the
  // bracket that crosses the limit is at column 33 + 124 = 157.
  EXPECT_EQ(outcome(sites_with_depth(124)), "recursion limit exceeded at line 1 column 157");

  // Here `x` belongs to the envelope and is skipped, so 5000 levels pass although the limit for
  // decoded values is 127.
  const std::string deep_skipped =
      R"({"ok":true,"x":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_EQ(outcome(deep_skipped), R"({"ok":true,"error":null,"data":null})");
}

// Ties together the three ways to name a payload variant: its key text, its enumerator and its
// position in `kResponseDataKeys`.
TEST(ResponseTest, VariantAccess) {
  EXPECT_EQ(response_data_variant_from_str("pong"), ResponseDataVariant::kPong);
  EXPECT_EQ(response_data_variant_from_str("explain"), ResponseDataVariant::kExplain);
  EXPECT_EQ(response_data_variant_from_str("php_versions"), ResponseDataVariant::kPhpVersions);
  // Lookup is case-sensitive, and an unknown or empty key gives an empty result instead of a
  // default variant.
  EXPECT_EQ(response_data_variant_from_str("Pong"), std::nullopt);
  EXPECT_EQ(response_data_variant_from_str(""), std::nullopt);
  // The enumerator's number must equal the key's index. Inserting a key without inserting its
  // enumerator at the same place shifts the later pairs and fails here.
  for (std::size_t i = 0; i < kResponseDataKeys.size(); ++i) {
    EXPECT_EQ(response_data_variant_from_str(kResponseDataKeys[i]),
              static_cast<ResponseDataVariant>(i));
  }

  // Variants that share a content type stay apart.
  auto response = decode_response(R"({"ok":true,"data":{"php_versions":[["8.3",true,"8.3.4"]]}})");
  // These two assertions stop the test before the dereference below could touch an empty result.
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(response->data.has_value());
  const ResponseData& data = *response->data;
  EXPECT_EQ(data.variant(), ResponseDataVariant::kPhpVersions);
  EXPECT_EQ(data.key(), "php_versions");
  // Access goes by variant and not by content type: asking for another variant yields a null
  // pointer, even if its content has the same C++ type.
  EXPECT_EQ(data.get_if<ResponseDataVariant::kNodes>(), nullptr);
  const auto* versions = data.get_if<ResponseDataVariant::kPhpVersions>();
  ASSERT_NE(versions, nullptr);
  // The inner `["8.3",true,"8.3.4"]` is one record in array form, so its three values fill the
  // `NodeVersion` members by position.
  EXPECT_EQ(*versions, (std::vector<NodeVersion>{{"8.3", true, "8.3.4"}}));

  // A payload built in code must equal the decoded one. The right side is an optional, so an
  // absent payload would compare unequal as well.
  EXPECT_EQ(ResponseData::make<ResponseDataVariant::kMessage>("done"),
            (*decode_response(R"({"ok":true,"data":{"message":"done"}})")).data);
}

}  // namespace
}  // namespace pelto::ipc
