// The page form: golden replies (members shuffled, unknown members, array
// forms) and the exact page JSON of their content; and the writing rules
// that no golden shows on its own.

#include "ipc/page_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/response.h"
#include "json/writer.h"

namespace pelto::ipc {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trim_end(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The page form of the payload's content; for the payloads the page never
// sees, the decoded values written by the same rules.
std::string page_of(const ResponseData& data) {
  if (auto page = content_page_json(data)) return *page;
  std::string out;
  json::Writer w(out);
  std::visit([&](const auto& content) { write_json(w, content); }, data.content);
  return out;
}

TEST(PageFormTest, Goldens) {
  const fs::path dir = fs::path(PELTO_SOURCE_DIR) / "tests/ipc/golden";
  std::vector<fs::path> replies;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".reply") replies.push_back(entry.path());
  }
  ASSERT_FALSE(replies.empty());
  for (const auto& reply_path : replies) {
    SCOPED_TRACE(reply_path.filename().string());
    auto response = decode_response(trim_end(read_file(reply_path)));
    ASSERT_TRUE(response.has_value()) << response.error().to_string();
    ASSERT_TRUE(response->ok);
    ASSERT_TRUE(response->data.has_value());
    fs::path page_path = reply_path;
    page_path.replace_extension(".page");
    EXPECT_EQ(page_of(*response->data), trim_end(read_file(page_path)));
  }
}

TEST(PageFormTest, ReplayResult) {
  EXPECT_EQ(serialize_replay_result({200, 35}), "[200,35]");
  EXPECT_EQ(serialize_replay_result({0, 0}), "[0,0]");
  EXPECT_EQ(serialize_replay_result({65535, 18446744073709551615u}),
            "[65535,18446744073709551615]");
}

TEST(PageFormTest, Rules) {
  // Every digit of the widest integers; text escaped like requests.
  EmailSummary mail{
      18446744073709551615u, "a\"b\\c\n\x01\x7f", {}, "é €", "", json::kUint128Max, 0};
  EXPECT_EQ(
      page_json(mail),
      R"({"id":18446744073709551615,"from":"a\"b\\c\n\u0001)"
      "\x7f"
      R"(","to":[],"subject":"é €","received_at":"","received_ms":340282366920938463463374607431768211455,"size":0})");

  // Left out when absent, left out when false, null when absent.
  SiteStatus site;
  site.name = "a";
  site.driver = SiteDriver::kStatic;
  site.kind = SiteKind::kLinked;
  EXPECT_EQ(
      page_json(site),
      R"({"name":"a","hostname":"","path":"","document_root":"","driver":"static","php":"","secure":false,"kind":"linked"})");
  EXPECT_EQ(page_json(ServiceState{"dns", true, 0, ""}),
            R"({"name":"dns","running":true,"port":0,"detail":""})");
  EXPECT_EQ(
      page_json(CapturedEmail{}),
      R"({"id":0,"from":"","to":[],"subject":"","received_at":"","received_ms":0,"size":0,"raw":"","text":null,"html":null})");
  EXPECT_EQ(page_json(std::optional<ExplainBundle>()), "null");
  EXPECT_EQ(page_json(std::vector<SiteStatus>()), "[]");
}

}  // namespace
}  // namespace pelto::ipc
