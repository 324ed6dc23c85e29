/*
 * Parses scenario JSON in memory and asks which rule answers a given request line; no daemon
 * process is started. parse_scenario gives either a scenario or one error text, so the tests look
 * at has_value() before they touch either side. A scenario maps command names to rules, with an
 * optional fallback, and a rule holds its replies in the order they are given. rule_for takes the
 * parsed scenario and the raw request line and returns a pointer, null when nothing applies.
 */
#include "fake_daemon/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pelto::fake_daemon {
namespace {

TEST(ScenarioTest, ReadsEveryReplyForm) {
  // The raw string literal leaves backslashes alone, so the parser itself meets the \" inside "b"
  // and turns it into a plain quote.
  const auto scenario = parse_scenario(R"({
    "commands": {
      "a": {"reply": {"ok": true, "error": null, "data": {"sites": []}}},
      "b": {"raw": "{\"ok\":tru", "no_newline": true, "delay_ms": 25},
      "c": {"raw_hex": "7b 22 FF"},
      "d": {"raw_base64": "eyJvayI6dHJ1ZX0="},
      "e": "never",
      "f": {"close": true},
      "g": {"sequence": [{"reply": 1}, "close"]},
      "h": {"close": true, "exit": true}
    },
    "default": {"reply": {"ok": false}}
  })");
  ASSERT_TRUE(scenario.has_value()) << scenario.error();
  const auto& c = scenario->commands;
  // Members keep the order of the file.
  EXPECT_EQ(c.at("a").replies[0].bytes, R"({"ok":true,"error":null,"data":{"sites":[]}})");
  EXPECT_EQ(c.at("b").replies[0].bytes, R"({"ok":tru)");
  EXPECT_FALSE(c.at("b").replies[0].newline);
  EXPECT_EQ(c.at("b").replies[0].delay.count(), 25);
  // Spaces between the bytes are skipped and both letter cases are taken: 7b is {, 22 is the
  // quote, FF the byte 0xff, which alone is not valid UTF-8.
  EXPECT_EQ(c.at("c").replies[0].bytes, "{\"\xff");
  EXPECT_EQ(c.at("d").replies[0].bytes, R"({"ok":true})");
  EXPECT_EQ(c.at("e").replies[0].kind, Reply::Kind::never);
  EXPECT_EQ(c.at("f").replies[0].kind, Reply::Kind::close);
  ASSERT_EQ(c.at("g").replies.size(), 2u);
  EXPECT_EQ(c.at("g").replies[1].kind, Reply::Kind::close);
  EXPECT_FALSE(c.at("g").replies[1].exit);
  EXPECT_TRUE(c.at("h").replies[0].exit);
  ASSERT_TRUE(scenario->fallback.has_value());
}

// The part before the colon tells where the mistake lies: names joined by dots, a place in a
// sequence as an index from 0. A bad second step of x gives commands.x[1], and a bad case inside
// case 6 gives commands.x.cases.6.cases.curl.
TEST(ScenarioTest, RefusesMistakesWithTheirPlace) {
  struct Case {
    std::string_view scenario;
    std::string_view error;
  };
  // reply with raw counts two reply forms and a lone delay_ms counts none, so both get the
  // "exactly one" message. The hex text 7 fails because a byte takes two digits.
  const Case cases[] = {
      {"[", "scenario: not valid JSON"},
      {"[]", "scenario: must be a JSON object"},
      {R"({"cmds":{}})", R"(scenario: unknown member "cmds")"},
      {R"({"commands":{"x":"sometimes"}})",
       R"(commands.x: a reply given as a string must be "never" or "close")"},
      {R"({"commands":{"x":{"reply":1,"raw":"y"}}})",
       "commands.x: give exactly one of reply, raw, raw_hex, raw_base64, never, close"},
      {R"({"commands":{"x":{"delay_ms":5}}})",
       "commands.x: give exactly one of reply, raw, raw_hex, raw_base64, never, close"},
      {R"({"commands":{"x":{"raw_hex":"7"}}})", R"(commands.x: "raw_hex" does not decode)"},
      {R"({"commands":{"x":{"raw":"y","delay_ms":-1}}})",
       R"(commands.x: "delay_ms" must be a non-negative integer)"},
      {R"({"commands":{"x":{"raw":"y","exit":1}}})", R"(commands.x: "exit" must be a boolean)"},
      {R"({"commands":{"x":{"sequence":[{"raw":"a"},{"bogus":1}]}}})",
       R"(commands.x[1]: unknown member "bogus")"},
      {R"({"default":{"sequence":[]}})",
       R"(default: "sequence" must be the only member, a non-empty array)"},
      {R"({"commands":{"x":{"by":"","cases":{}}}})", R"(commands.x: "by" must be a member name)"},
      {R"({"commands":{"x":{"by":5,"cases":{}}}})", R"(commands.x: "by" must be a member name)"},
      {R"({"commands":{"x":{"by":"id"}}})", R"(commands.x: "cases" must be an object)"},
      {R"({"commands":{"x":{"by":"id","cases":[]}}})", R"(commands.x: "cases" must be an object)"},
      {R"({"commands":{"x":{"by":"id","cases":{},"reply":1}}})",
       R"(commands.x: a rule with "by" takes only "cases" and "otherwise", not "reply")"},
      {R"({"commands":{"x":{"by":"id","cases":{"6":{"raw":1}}}}})",
       R"(commands.x.cases.6: "raw" must be a string)"},
      {R"({"commands":{"x":{"by":"id","cases":{"6":{"by":"format","cases":{"curl":"soon"}}}}}})",
       R"(commands.x.cases.6.cases.curl: a reply given as a string must be "never" or "close")"},
      {R"({"commands":{"x":{"by":"id","cases":{},"otherwise":{"sequence":[]}}}})",
       R"(commands.x.otherwise: "sequence" must be the only member, a non-empty array)"},
  };
  for (const auto& c : cases) {
    const auto scenario = parse_scenario(c.scenario);
    ASSERT_FALSE(scenario.has_value()) << c.scenario;
    EXPECT_EQ(scenario.error(), c.error);
  }
}

// A rule with "by" turns the named member's value into text and looks it up in "cases", so the
// number 1 and the string "1" meet the same key. The case found may itself be such a rule.
TEST(ScenarioTest, AnswersByAMemberOfTheRequest) {
  const auto scenario = parse_scenario(R"({
    "commands": {
      "mail_get": {"by": "id", "cases": {"1": {"raw": "one"}, "2": {"raw": "two"}},
                   "otherwise": {"raw": "no such mail"}},
      "log_entries": {"by": "path", "cases": {"/a.log": {"raw": "a"}, "6": {"raw": "text 6"}}},
      "debug": {"by": "enable", "cases": {"true": {"raw": "on"}, "false": {"raw": "off"},
                                          "null": {"raw": "status"}}},
      "request_to_test": {"by": "id", "cases": {
        "6": {"by": "format", "cases": {"curl": {"raw": "curl 6"}, "pest": {"raw": "pest 6"}}}}},
      "park": {"by": "path", "cases": {"/p": {"sequence": [{"raw": "first"}, {"raw": "again"}]}}}
    },
    "default": {"by": "cmd", "cases": {"ping": {"raw": "pong"}}, "otherwise": {"raw": "default"}}
  })");
  ASSERT_TRUE(scenario.has_value()) << scenario.error();
  struct Case {
    std::string_view request;
    std::string_view reply;  // the first reply of the rule found; "" for none
  };
  // Id 6 with format http finds the outer case but no inner one; the search then leaves the
  // command altogether, and the default rule, finding no case for request_to_test, gives its
  // "otherwise". A null enable matches the key null, while an absent one matches nothing.
  const Case cases[] = {
      {R"({"cmd":"mail_get","id":1})", "one"},
      {R"({"cmd":"mail_get","id":2})", "two"},
      {R"({"cmd":"mail_get","id":3})", "no such mail"},
      {R"({"cmd":"mail_get","id":"1"})", "one"},  // a string matches by its text
      {R"({"cmd":"mail_get"})", "no such mail"},
      {R"({"cmd":"log_entries","path":"/a.log","limit":200})", "a"},
      {R"({"cmd":"log_entries","path":6})", "text 6"},
      // No case and no "otherwise": answered as a command without a rule.
      {R"({"cmd":"log_entries","path":"/b.log"})", "default"},
      {R"({"cmd":"debug","enable":true})", "on"},
      {R"({"cmd":"debug","enable":false})", "off"},
      {R"({"cmd":"debug","enable":null})", "status"},
      {R"({"cmd":"debug"})", "default"},
      {R"({"cmd":"request_to_test","id":6,"format":"curl"})", "curl 6"},
      {R"({"cmd":"request_to_test","format":"pest","id":6})", "pest 6"},
      {R"({"cmd":"request_to_test","id":6,"format":"http"})", "default"},
      {R"({"cmd":"request_to_test","id":5,"format":"curl"})", "default"},
      {R"({"cmd":"park","path":"/p"})", "first"},
      {R"({"cmd":"ping"})", "pong"},
      {R"({"cmd":"status"})", "default"},
      {"not json", "default"},
  };
  for (const auto& c : cases) {
    const Rule* rule = rule_for(*scenario, c.request);
    ASSERT_NE(rule, nullptr) << c.request;
    ASSERT_FALSE(rule->replies.empty()) << c.request;
    EXPECT_EQ(rule->replies[0].bytes, c.reply) << c.request;
  }
  // The table compares first replies only; here the sequence reached through a case is seen to
  // keep its second one.
  EXPECT_EQ(rule_for(*scenario, R"({"cmd":"park","path":"/p"})")->replies.size(), 2u);

  const auto without_default = parse_scenario(R"({"commands": {
    "mail_get": {"by": "id", "cases": {"1": {"raw": "one"}}}}})");
  ASSERT_TRUE(without_default.has_value()) << without_default.error();
  // A known command without a matching case and an unknown command end alike in null, so a caller
  // must test the pointer before using it.
  EXPECT_EQ(rule_for(*without_default, R"({"cmd":"mail_get","id":2})"), nullptr);
  EXPECT_EQ(rule_for(*without_default, R"({"cmd":"other"})"), nullptr);
}

// An empty result covers a missing cmd, one that is not a string and a line that does not parse;
// the caller cannot tell them apart.
TEST(ScenarioTest, CommandOfARequestLine) {
  EXPECT_EQ(command_of(R"({"cmd":"link","path":"/a","name":null})"), "link");
  EXPECT_EQ(command_of(R"({"path":"/a"})"), "");
  EXPECT_EQ(command_of(R"({"cmd":5})"), "");
  EXPECT_EQ(command_of("not json"), "");
}

TEST(ScenarioTest, DecodesHexAndBase64) {
  // The length is given because the first byte is zero: the constructor without it would stop
  // there and make an empty string.
  EXPECT_EQ(decode_hex("00ff 7F"), std::string("\x00\xff\x7f", 3));
  EXPECT_EQ(decode_hex("zz"), std::nullopt);
  // The digits / and w are 111111 and 110000; the first eight bits give 0xff and the four left
  // over are dropped.
  EXPECT_EQ(decode_base64("/w=="), std::string("\xff"));
  EXPECT_EQ(decode_base64("YWJj"), "abc");
  EXPECT_EQ(decode_base64("YW?j"), std::nullopt);
}

}  // namespace
}  // namespace pelto::fake_daemon
