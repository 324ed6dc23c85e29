// The page's call text and the envelope it gets back.
#include "shell/call.h"

#include <gtest/gtest.h>

#include <string_view>

#include "shell/bridge_scripts.h"
#include "shell/texts.h"

namespace pelto::shell {
namespace {

// Only the shape of the message is checked here; whether a command of that name exists plays no
// part.
TEST(PageCall, ParsesNameAndArguments) {
  struct Case {
    std::string_view text;
    std::string_view cmd;
    std::string_view args;  // compact JSON
  };
  // Omitted arguments become an empty object, but an explicit null stays null. Other members, such
  // as options, are ignored.
  const Case cases[] = {
      {R"({"cmd":"list_sites","args":{}})", "list_sites", "{}"},
      {R"({"cmd":"park_dir","args":{"path":"/srv/www"}})", "park_dir", R"({"path":"/srv/www"})"},
      {R"({"cmd":"list_sites"})", "list_sites", "{}"},                  // args omitted
      {R"({"args":[1],"cmd":"mail_get"})", "mail_get", "[1]"},          // handed on as it came
      {R"({"cmd":"List_sites ","args":null})", "List_sites ", "null"},  // the name is not touched
      {R"({"cmd":"plugin:app|version","args":{},"options":{}})", "plugin:app|version", "{}"},
  };
  for (const auto& c : cases) {
    const auto call = parse_call(c.text);
    ASSERT_TRUE(call.has_value()) << c.text;
    EXPECT_EQ(call->cmd, c.cmd);
    // Dumping gives compact JSON, so spacing in the message cannot affect the comparison.
    EXPECT_EQ(call->args.dump(), c.args);
  }
}

TEST(PageCall, RefusesMessagesThatAreNoCall) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // The lengths carry the views past the NUL: 20 characters, the NUL and 21 more make 42. Cut at
  // the NUL, the first text would be a valid call. The second is not valid JSON either, yet the
  // error names the NUL, so that check comes before parsing.
  const Case cases[] = {
      {"", "invalid call: the message is not JSON"},
      {"{\"cmd\":", "invalid call: the message is not JSON"},
      {"[\"list_sites\"]", "invalid call: the message is not an object"},
      {"\"list_sites\"", "invalid call: the message is not an object"},
      {"{\"args\":{}}", "invalid call: `cmd` is missing or not a string"},
      {"{\"cmd\":7}", "invalid call: `cmd` is missing or not a string"},
      {std::string_view("{\"cmd\":\"list_sites\"}\0{\"cmd\":\"stop_daemon\"}", 42),
       "invalid call: the message holds a NUL byte"},
      {std::string_view("{\"cmd\":\"list\0\"}", 15), "invalid call: the message holds a NUL byte"},
  };
  for (const auto& c : cases) {
    const auto call = parse_call(c.text);
    ASSERT_FALSE(call.has_value()) << c.text;
    EXPECT_EQ(call.error(), c.error);
  }
}

// The result is already JSON and is placed in the envelope as it is, not quoted again. That is why
// "ok" keeps just its own quotes, and why an empty result has to become null to keep the envelope
// valid.
TEST(Envelope, SuccessCarriesTheResultTextUnchanged) {
  EXPECT_EQ(envelope_ok(R"([{"name":"blog","epoch_ms":1733000000000123}])"),
            R"({"ok":true,"value":[{"name":"blog","epoch_ms":1733000000000123}]})");
  EXPECT_EQ(envelope_ok("null"), R"({"ok":true,"value":null})");
  EXPECT_EQ(envelope_ok("\"ok\""), R"({"ok":true,"value":"ok"})");
  EXPECT_EQ(envelope_ok(""), R"({"ok":true,"value":null})");
}

TEST(Envelope, FailureCarriesThePlainTextThatThePageShows) {
  struct Case {
    std::string_view text;
    std::string_view envelope;
  };
  // The error is plain text, so quotes, backslashes and line breaks are escaped here. Valid UTF-8
  // passes unchanged, while the stray byte FF becomes EF BF BD, the replacement character U+FFFD,
  // where a strict JSON writer would throw.
  const Case cases[] = {
      {"Command nope not found", R"({"ok":false,"error":"Command nope not found"})"},
      {"daemon unreachable: io: No such file or directory (os error 2)",
       R"j({"ok":false,"error":"daemon unreachable: io: No such file or directory (os error 2)"})j"},
      {"say \"hi\"\n\\ end", R"({"ok":false,"error":"say \"hi\"\n\\ end"})"},
      {"caf\xC3\xA9 \xE2\x80\x94 ok", "{\"ok\":false,\"error\":\"caf\xC3\xA9 \xE2\x80\x94 ok\"}"},
      {"bad \xFF byte", "{\"ok\":false,\"error\":\"bad \xEF\xBF\xBD byte\"}"},
      {"", R"({"ok":false,"error":""})"},
  };
  for (const auto& c : cases) {
    const std::string env = envelope_error(c.text);
    EXPECT_EQ(env, c.envelope);
    // Parsing throws on malformed text, so this also proves that each envelope is valid JSON.
    EXPECT_FALSE(nlohmann::json::parse(env)["ok"].get<bool>());
  }
}

// The relay refuses a call made while a frame exists with the same answer the
// native side gives a refused sender.
TEST(BridgeScripts, TheRelaysRefusalIsTheRefusedSendersEnvelope) {
  // The script holds its own copy of the envelope as a single-quoted string, so a change to the
  // text or to the envelope's layout must be made there too.
  EXPECT_NE(std::string_view(kRelayScript).find("'" + envelope_error(texts::kRefusedSender) + "'"),
            std::string_view::npos);
}

}  // namespace
}  // namespace pelto::shell
