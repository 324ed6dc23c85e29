// A server that sends too slowly is given up once the transfer falls behind
// the minimum pace, for the package and for the manifest alike; a transfer
// that keeps the pace runs as long as it needs.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "update/updater_fixture.h"

namespace pelto::update {
namespace {

using test::elf_program;
using test::incompressible;
using test::package_of;
using test::write_file;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class SlowServer : public test::UpdaterFixture {
 protected:
  void SetUp() override {
    UpdaterFixture::SetUp();
    // Bounds made small for the test: from the first second on, 1 KiB a second.
    settings_.pace = {std::chrono::seconds(1), 1024};
  }

  // The manifest that offers the package at `url`.
  static void publish_manifest(std::string_view name, const std::string& url,
                               const std::string& sig) {
    fs::create_directories(www("pelto"));
    const nlohmann::json manifest = {
        {"version", "1.12.5"},
        {"notes", std::string(2000, '.')},
        {"packages", {{"linux-x86_64", {{"url", url}, {"signature", sig}}}}}};
    write_file(www(name), manifest.dump());
  }

  std::expected<void, std::string> check() const {
    auto r = check_for_update(settings_, "1.12.4");
    if (!r) return std::unexpected(r.error());
    return {};
  }
};

TEST_F(SlowServer, GivesUpOnADripSoonAfterTheGrace) {
  const std::string sig =
      publish("drip.tar.gz", package_of("pelto-gui", elf_program(incompressible(4096))), *ours_);
  // 50 bytes a second: far below the pace, yet a whole body (some 4 KiB) comes
  // in a minute or so, so a fetch that does not give up fails slowly, not never.
  const std::string package_url = server_->https_url("/drip/drip.tar.gz?bps=50");
  publish_manifest("pelto/latest.json", package_url, sig);
  const std::string manifest_url = server_->https_url("/drip/pelto/latest.json?bps=50");

  struct Case {
    const char* what;
    std::string url;
    std::function<std::expected<void, std::string>()> fetch;
  };
  const Case cases[] = {
      {"package", package_url, [&] { return install(offer(package_url, sig)); }},
      {"manifest", manifest_url,
       [&] {
         settings_.endpoint = manifest_url;
         return check();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto began = Clock::now();
    const auto r = c.fetch();
    const auto took = Clock::now() - began;
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().starts_with("could not download " + c.url +
                                      ": the server sent under 1 KiB/s on average over "))
        << r.error();
    // Soon after the one-second grace.
    EXPECT_LT(took, std::chrono::seconds(10));
    expect_unchanged();
  }
}

TEST_F(SlowServer, GivesUpOnATrickleAfterAFastStart) {
  const std::string package = package_of("pelto-gui", elf_program(incompressible(64 * 1024)));
  const std::string sig = publish("burst.tar.gz", package, *ours_);
  // All but the last 1000 bytes at once, those at 50 bytes a second: on
  // average since the start the pace is kept for the 20 s it takes, yet the
  // last two seconds brought far less than 2 KiB.
  settings_.pace.window = std::chrono::seconds(2);
  const std::string url =
      server_->https_url("/drip/burst.tar.gz?bps=50&fast=" + std::to_string(package.size() - 1000));
  const auto r = install(offer(url, sig));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "could not download " + url + ": the server sent under 1 KiB/s on average over 2 s");
  expect_unchanged();
}

TEST_F(SlowServer, WaitsForATransferThatKeepsThePace) {
  // Three seconds at 8 KiB a second: past the grace, above the pace.
  const std::string program = elf_program(incompressible(24 * 1024));
  const std::string sig = publish("steady.tar.gz", package_of("pelto-gui", program), *ours_);
  const std::string package_url = server_->https_url("/drip/steady.tar.gz?bps=8192");
  publish_manifest("pelto/steady.json", package_url, sig);
  settings_.endpoint = server_->https_url("/drip/pelto/steady.json?bps=8192");

  const auto checked = check_for_update(settings_, "1.12.4");
  ASSERT_TRUE(checked.has_value()) << checked.error();
  ASSERT_TRUE(checked->has_value());
  const auto began = Clock::now();
  const auto installed = install(**checked);
  ASSERT_TRUE(installed.has_value()) << installed.error();
  EXPECT_GT(Clock::now() - began, settings_.pace.grace);
  EXPECT_EQ(test::read_file(executable_), program);
}

}  // namespace
}  // namespace pelto::update
