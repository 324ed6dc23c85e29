/*
 * Checks that each sample command, once wrapped in a Request, is written as the exact JSON text
 * expected of it, with cmd first and the fields after it in declaration order. One table of
 * samples covers optional fields, integer limits, escaping and nested values, and goes through a
 * helper that serializes into an empty string. The remaining tests cover what that helper hides,
 * namely that serializing appends and that the opening member can be written alone, and then
 * reading fields back by name and comparing requests.
 */
#include "ipc/request.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::ipc {
namespace {

// Starts from an empty string because serialize() adds to what is already there.
std::string encoded(const Request& r) {
  std::string out;
  r.serialize(out);
  return out;
}

// Sets only kind and path. The other members keep their defaults, which are written as empty
// strings and port 0 and not left out.
DbConnSpec sqlite_spec() {
  DbConnSpec spec;
  spec.kind = "sqlite";
  spec.path = "/tmp/a.db";
  return spec;
}

TEST(RequestTest, EncodesByteForByte) {
  // The first value that no longer fits in 64 bits, 18446744073709551616, so a window bound cut to
  // a u64 would come out as 0.
  constexpr json::uint128 kTwoTo64 = json::uint128{1} << 64;
  // A patch with one member set; the other seven must be written as null.
  SettingsPatch only_tld;
  only_tld.tld = "test";
  // Filled by position: tld, default_php, auto_start, then the http, https and dns ports,
  // mail_enabled and mail_port. Swapping two ports would still compile.
  SettingsPatch full{"test", "8.3", true, 80, 443, 53, false, 1025};
  DbConnSpec mysql;
  mysql.kind = "mysql";

  // The view points into string literals, which outlive the table.
  struct Case {
    Request request;
    std::string_view json;
  };
  const Case cases[] = {
      {cmd::Ping{}, R"({"cmd":"ping"})"},
      {cmd::ListSites{}, R"({"cmd":"list_sites"})"},
      {cmd::Link{"/Users/a/site", std::nullopt},
       R"({"cmd":"link","path":"/Users/a/site","name":null})"},
      {cmd::Link{"/Users/a/site", "blog"},
       R"({"cmd":"link","path":"/Users/a/site","name":"blog"})"},
      {cmd::ServiceSetPort{"mysql", 3307},
       R"({"cmd":"service_set_port","key":"mysql","port":3307})"},
      {cmd::ServiceSetPort{"x", 65535}, R"({"cmd":"service_set_port","key":"x","port":65535})"},
      {cmd::Debug{std::nullopt}, R"({"cmd":"debug","enable":null})"},
      {cmd::Debug{false}, R"({"cmd":"debug","enable":false})"},
      {cmd::SiteFit{std::nullopt}, R"({"cmd":"site_fit","site":null})"},
      {cmd::UpdateSettings{only_tld},
       R"({"cmd":"update_settings","patch":{"tld":"test","default_php":null,"auto_start":null,)"
       R"("http_port":null,"https_port":null,"dns_port":null,"mail_enabled":null,"mail_port":null}})"},
      {cmd::UpdateSettings{full},
       R"({"cmd":"update_settings","patch":{"tld":"test","default_php":"8.3","auto_start":true,)"
       R"("http_port":80,"https_port":443,"dns_port":53,"mail_enabled":false,"mail_port":1025}})"},
      {cmd::UpdateSettings{SettingsPatch{}},
       R"({"cmd":"update_settings","patch":{"tld":null,"default_php":null,"auto_start":null,)"
       R"("http_port":null,"https_port":null,"dns_port":null,"mail_enabled":null,"mail_port":null}})"},
      {cmd::ChainForWindow{kTwoTo64, 0},
       R"({"cmd":"chain_for_window","start_ms":18446744073709551616,"end_ms":0})"},
      {cmd::ChainForWindow{json::kUint128Max, 1},
       R"({"cmd":"chain_for_window","start_ms":340282366920938463463374607431768211455,"end_ms":1})"},
      {cmd::HookList{std::numeric_limits<std::uint64_t>::max()},
       R"({"cmd":"hook_list","limit":18446744073709551615})"},
      {cmd::HookList{0}, R"({"cmd":"hook_list","limit":0})"},
      // A quotation mark, a backslash, a tab and é.
      {cmd::Park{"/a\"b\\c\td\xc3\xa9"},
       "{\"cmd\":\"park\",\"path\":\"/a\\\"b\\\\c\\td\xc3\xa9\"}"},
      {cmd::Park{"line\nbreak\r\x01\x7f"},
       "{\"cmd\":\"park\",\"path\":\"line\\nbreak\\r\\u0001\x7f\"}"},
      {cmd::CreateSite{"blog", "/srv", "laravel", std::nullopt, true},
       R"({"cmd":"create_site","name":"blog","parent":"/srv","kind":"laravel","php":null,"init_git":true})"},
      {cmd::TunnelStart{"blog", "my-sub", "user:pw"},
       R"({"cmd":"tunnel_start","site":"blog","subdomain":"my-sub","basic_auth":"user:pw"})"},
      {cmd::ServiceOnDemand{"redis", std::nullopt},
       R"({"cmd":"service_on_demand","key":"redis","idle_secs":null})"},
      {cmd::ServiceOnDemand{"redis", 300},
       R"({"cmd":"service_on_demand","key":"redis","idle_secs":300})"},
      {cmd::MysqlMigrate{"127.0.0.1", 3306, "root", ""},
       R"({"cmd":"mysql_migrate","host":"127.0.0.1","port":3306,"user":"root","password":""})"},
      {cmd::DbConvert{mysql, sqlite_spec()},
       R"({"cmd":"db_convert","source":{"kind":"mysql","host":"","port":0,"user":"","password":"",)"
       R"("database":"","path":""},"target":{"kind":"sqlite","host":"","port":0,"user":"",)"
       R"("password":"","database":"","path":"/tmp/a.db"}})"},
      {cmd::DbBranches{std::nullopt, BranchAction{BranchAction::Status{}}},
       R"({"cmd":"db_branches","site":null,"action":{"op":"status"}})"},
      {cmd::DbBranches{"blog", BranchAction{BranchAction::Enable{}}},
       R"({"cmd":"db_branches","site":"blog","action":{"op":"enable"}})"},
      {cmd::DbBranches{"blog", BranchAction{BranchAction::Disable{}}},
       R"({"cmd":"db_branches","site":"blog","action":{"op":"disable"}})"},
      {cmd::DbBranches{"blog", BranchAction{BranchAction::Drop{"feature/x"}}},
       R"({"cmd":"db_branches","site":"blog","action":{"op":"drop","branch":"feature/x"}})"},
      {cmd::Routes{std::nullopt, true, 20},
       R"({"cmd":"routes","site":null,"slower_only":true,"limit":20})"},
      {cmd::MailGet{42}, R"({"cmd":"mail_get","id":42})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.request), c.json);
}

// write_tag() writes a member and no braces: the caller opens the object first and can add more
// members before closing it. The tag text therefore ends without a closing brace.
TEST(RequestTest, SerializeAppendsAndWriteTagWritesTheOpeningMember) {
  const Request r = cmd::Unlink{"blog"};
  std::string out = "prefix:";
  r.serialize(out);
  EXPECT_EQ(out, R"(prefix:{"cmd":"unlink","name":"blog"})");

  std::string tag;
  json::Writer w(tag);
  w.begin_object();
  r.write_tag(w);
  EXPECT_EQ(tag, R"({"cmd":"unlink")");
}

// A field is chosen by its wire name at compile time, both on the command and on the command held
// in a Request.
TEST(RequestTest, FieldsAreReadBackByName) {
  const cmd::CreateSite site{"blog", "/srv", "laravel", "8.3", false};
  EXPECT_EQ(site.get<"name">(), "blog");
  EXPECT_EQ(site.get<"php">(), "8.3");
  EXPECT_FALSE(site.get<"init_git">());

  const Request r = site;
  // Fatal, because the next line dereferences the pointer; asking for a command type that is not
  // held gives null.
  ASSERT_NE(r.get_if<cmd::CreateSite>(), nullptr);
  EXPECT_EQ(r.get_if<cmd::CreateSite>()->get<"parent">(), "/srv");
  EXPECT_EQ(r.get_if<cmd::Link>(), nullptr);
  EXPECT_EQ(r, Request(site));
  // Differs from site only in init_git, the last field, so equality has to compare the values and
  // not just the command type.
  EXPECT_NE(r, Request(cmd::CreateSite{"blog", "/srv", "laravel", "8.3", true}));
}

}  // namespace
}  // namespace pelto::ipc
