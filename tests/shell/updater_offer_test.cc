// A check that is refused keeps the offer the page holds: "Install & restart"
// on the offer still on screen installs it.
#include <gtest/gtest.h>

#include <thread>

#include "shell/updater_calls.h"
#include "update/updater_fixture.h"

namespace pelto::shell {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using update::test::package_of;
using update::test::read_file;
using update::test::write_file;

class UpdateOffer : public update::test::UpdaterFixture {
 protected:
  // A check against the manifest `text`, answered as the window answers it.
  std::expected<std::string, std::string> check(std::string_view text) {
    write_file(www("pelto/latest.json"), text);
    std::expected<std::optional<update::Update>, std::string> checked;
    std::thread([&] { checked = update::check_for_update(settings_, "1.12.4"); }).join();
    return check_answer(offered_, std::move(checked));
  }

  OfferedUpdates offered_;
};

TEST_F(UpdateOffer, ARefusedManifestLeavesTheOfferShownBeforeInstallable) {
  const std::string program = update::test::elf_program("new pelto-gui 1.12.5\n");
  const std::string sig = publish("p.tar.gz", package_of("pelto-gui", program), *ours_);
  const auto manifest = [&](std::string_view version) {
    return Json{
        {"version", version},
        {"packages",
         {{"linux-x86_64", {{"url", server_->https_url("/p.tar.gz")}, {"signature", sig}}}}}}
        .dump();
  };
  fs::create_directories(www("pelto"));
  const auto shown = check(manifest("1.12.5"));
  ASSERT_TRUE(shown.has_value()) << shown.error();
  const auto rid = Json::parse(*shown)["rid"].get<std::int64_t>();

  // Each would offer a newer version, were it read only up to the NUL or
  // past one byte-order mark.
  const std::string newer = manifest("1.13.0");
  struct Case {
    const char* what;
    std::string manifest;
    std::string error;
  };
  const Case cases[] = {
      {"a NUL and more after the manifest", newer + std::string(1, '\0') + "\n{}",
       "the update manifest is invalid: not JSON: trailing characters at line 1 column " +
           std::to_string(newer.size() + 1)},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + newer,
       "the update manifest is invalid: not JSON: it starts with two byte-order marks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer = check(c.manifest);
    ASSERT_FALSE(answer.has_value()) << *answer;
    EXPECT_EQ(answer.error(), c.error);
  }

  const auto kept = offered_.find(rid);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->version, "1.12.5");
  const auto installed = update::download_and_install(settings_, *kept, executable_,
                                                      [](const update::DownloadEvent&) {});
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_EQ(read_file(executable_), program);
}

}  // namespace
}  // namespace pelto::shell
