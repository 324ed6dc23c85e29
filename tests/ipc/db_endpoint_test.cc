/*
 * Turns JSON arguments into a DbConnSpec and compares the endpoint written back, or the text of
 * the refusal, with an exact string. Table rows go through outcome_of, which folds success and
 * failure into one string, so accepted and refused arguments can be checked by the same loop. The
 * last test skips the parser and builds its value in code, because integers made that way are
 * stored under a different tag.
 */
#include "ipc/db_endpoint.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ipc/page_args.h"

namespace pelto::ipc {
namespace {

struct Case {
  std::string_view argument;  // the page's JSON
  std::string_view outcome;   // the endpoint written back, or the error text
};

// The argument must be well-formed JSON: nlohmann's parse throws on anything else, which would end
// the test instead of giving an outcome to compare.
std::string outcome_of(std::string_view argument) {
  const auto parsed = nlohmann::json::parse(argument);
  auto endpoint = DbConnSpec::from_command_arg(parsed);
  if (!endpoint) return "error: " + endpoint.error();
  std::string out;
  json::Writer w(out);
  // serialize writes a named member, so it needs an open object around it; hence the {"endpoint":
  // at the start of the expected texts.
  w.begin_object();
  endpoint->serialize(w, "endpoint");
  w.end_object();
  return out;
}

// An array is read by position as kind, host, port, user, password, database, path, and elements
// left off the end take their defaults: ["mysql","db.local",3306] leaves the last four empty. The
// output keeps this order however the object's members came, and the unknown `other` is dropped.
TEST(DbConnSpecTest, ReadsObjectsAndArrays) {
  const Case cases[] = {
      {R"({"kind":"mysql"})",
       R"({"endpoint":{"kind":"mysql","host":"","port":0,"user":"","password":"","database":"","path":""}})"},
      {R"({"path":"/p","port":5432,"kind":"pgsql","user":"u","password":"pw","database":"d","host":"h","other":[1]})",
       R"({"endpoint":{"kind":"pgsql","host":"h","port":5432,"user":"u","password":"pw","database":"d","path":"/p"}})"},
      {R"({"kind":"mysql","port":65535})",
       R"({"endpoint":{"kind":"mysql","host":"","port":65535,"user":"","password":"","database":"","path":""}})"},
      {R"(["sqlite","",0,"","","","/tmp/a.db"])",
       R"({"endpoint":{"kind":"sqlite","host":"","port":0,"user":"","password":"","database":"","path":"/tmp/a.db"}})"},
      {R"(["sqlite"])",
       R"({"endpoint":{"kind":"sqlite","host":"","port":0,"user":"","password":"","database":"","path":""}})"},
      {R"(["mysql","db.local",3306])",
       R"({"endpoint":{"kind":"mysql","host":"db.local","port":3306,"user":"","password":"","database":"","path":""}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(c.argument), c.outcome) << c.argument;
}

// Absent and null differ: without `port` the port is 0, but a null port is refused. In arrays a
// wrong element is reported before a wrong length: the row starting with 1 has eight elements, yet
// the message is about the integer.
TEST(DbConnSpecTest, RefusesWithTheReadersMessages) {
  // nlohmann::json keeps object members sorted by name, so host comes before port and user even
  // where the text puts user first.
  const Case cases[] = {
      {R"({"host":"x"})", "error: missing field `kind`"},
      {R"({})", "error: missing field `kind`"},
      {R"({"kind":"mysql","port":70000})", "error: invalid value: integer `70000`, expected u16"},
      {R"({"kind":"mysql","port":-1})", "error: invalid value: integer `-1`, expected u16"},
      {R"({"kind":"mysql","port":1.5})", "error: invalid type: floating point `1.5`, expected u16"},
      {R"({"kind":"mysql","port":"3306"})", "error: invalid type: string \"3306\", expected u16"},
      {R"({"kind":"mysql","port":null})", "error: invalid type: null, expected u16"},
      {R"({"kind":"mysql","host":null})", "error: invalid type: null, expected a string"},
      {R"({"kind":5})", "error: invalid type: integer `5`, expected a string"},
      {R"({"kind":true})", "error: invalid type: boolean `true`, expected a string"},
      {R"({"kind":"x","user":[]})", "error: invalid type: sequence, expected a string"},
      {R"({"kind":"x","user":{}})", "error: invalid type: map, expected a string"},
      // A wrong member is reported before a missing `kind`.
      {R"({"host":1})", "error: invalid type: integer `1`, expected a string"},
      // Several wrong members: the first in byte order of names.
      {R"({"user":1,"port":"x","host":false})",
       "error: invalid type: boolean `false`, expected a string"},
      {R"({"user":1,"port":"x"})", "error: invalid type: string \"x\", expected u16"},
      {R"({"path":null,"database":2,"kind":"k"})",
       "error: invalid type: integer `2`, expected a string"},
      {R"([])", "error: invalid length 0, expected struct DbConnSpec with 7 elements"},
      {R"(["a","","0","","","",""])", "error: invalid type: string \"0\", expected u16"},
      {R"(["a","",0,"","","","",""])", "error: invalid length 8, expected fewer elements in array"},
      {R"([1,"",0,"","","","",""])", "error: invalid type: integer `1`, expected a string"},
      {R"(null)", "error: invalid type: null, expected struct DbConnSpec"},
      {R"(true)", "error: invalid type: boolean `true`, expected struct DbConnSpec"},
      {R"(5)", "error: invalid type: integer `5`, expected struct DbConnSpec"},
      {R"(-5)", "error: invalid type: integer `-5`, expected struct DbConnSpec"},
      {R"(1.5)", "error: invalid type: floating point `1.5`, expected struct DbConnSpec"},
      {R"("mysql")", "error: invalid type: string \"mysql\", expected struct DbConnSpec"},
      {R"("a\"b")", "error: invalid type: string \"a\\\"b\", expected struct DbConnSpec"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(c.argument), c.outcome) << c.argument;
}

TEST(DbConnSpecTest, IntegersBuiltInCodeAreReadLikeParsedOnes) {
  // The parser tags non-negative integers as unsigned, while an int literal is stored as signed; a
  // reader that accepted just the unsigned tag would refuse this port.
  nlohmann::json built = {{"kind", "mysql"}, {"port", 3306}};  // a signed integer
  auto endpoint = DbConnSpec::from_command_arg(built);
  ASSERT_TRUE(endpoint.has_value());
  EXPECT_EQ(endpoint->port, 3306);
  EXPECT_EQ(found_text(nlohmann::json(7)), "integer `7`");
}

}  // namespace
}  // namespace pelto::ipc
