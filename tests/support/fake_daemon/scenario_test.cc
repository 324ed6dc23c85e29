#include "fake_daemon/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pelto::fake_daemon {
namespace {

TEST(ScenarioTest, ReadsEveryReplyForm) {
  const auto scenario = parse_scenario(R"({
    "commands": {
      "a": {"reply": {"ok": true, "error": null, "data": {"sites": []}}},
      "b": {"raw": "{\"ok\":tru", "no_newline": true, "delay_ms": 25},
      "c": {"raw_hex": "7b 22 FF"},
      "d": {"raw_base64": "eyJvayI6dHJ1ZX0="},
      "e": "never",
      "f": {"close": true},
      "g": {"sequence": [{"reply": 1}, "close"]}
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
  EXPECT_EQ(c.at("c").replies[0].bytes, "{\"\xff");
  EXPECT_EQ(c.at("d").replies[0].bytes, R"({"ok":true})");
  EXPECT_EQ(c.at("e").replies[0].kind, Reply::Kind::never);
  EXPECT_EQ(c.at("f").replies[0].kind, Reply::Kind::close);
  ASSERT_EQ(c.at("g").replies.size(), 2u);
  EXPECT_EQ(c.at("g").replies[1].kind, Reply::Kind::close);
  ASSERT_TRUE(scenario->fallback.has_value());
}

TEST(ScenarioTest, RefusesMistakesWithTheirPlace) {
  struct Case {
    std::string_view scenario;
    std::string_view error;
  };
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
      {R"({"commands":{"x":{"sequence":[{"raw":"a"},{"bogus":1}]}}})",
       R"(commands.x[1]: unknown member "bogus")"},
      {R"({"default":{"sequence":[]}})",
       R"(default: "sequence" must be the only member, a non-empty array)"},
  };
  for (const auto& c : cases) {
    const auto scenario = parse_scenario(c.scenario);
    ASSERT_FALSE(scenario.has_value()) << c.scenario;
    EXPECT_EQ(scenario.error(), c.error);
  }
}

TEST(ScenarioTest, CommandOfARequestLine) {
  EXPECT_EQ(command_of(R"({"cmd":"link","path":"/a","name":null})"), "link");
  EXPECT_EQ(command_of(R"({"path":"/a"})"), "");
  EXPECT_EQ(command_of(R"({"cmd":5})"), "");
  EXPECT_EQ(command_of("not json"), "");
}

TEST(ScenarioTest, DecodesHexAndBase64) {
  EXPECT_EQ(decode_hex("00ff 7F"), std::string("\x00\xff\x7f", 3));
  EXPECT_EQ(decode_hex("zz"), std::nullopt);
  EXPECT_EQ(decode_base64("/w=="), std::string("\xff"));
  EXPECT_EQ(decode_base64("YWJj"), "abc");
  EXPECT_EQ(decode_base64("YW?j"), std::nullopt);
}

}  // namespace
}  // namespace pelto::fake_daemon
