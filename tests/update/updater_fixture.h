// The fixture of the updater's tests against the loopback HTTPS server: a
// certificate authority, two signing keys and the server, made once per suite;
// a fresh folder holding the old executable for each test.
#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "update/update_fixture.h"
#include "update/updater.h"

namespace pelto::update::test {

// Sets up what an updater test needs and gives it short ways to publish a package, install it and
// look at the outcome. The suite shares one root folder with the keys, the certificates and the
// served www folder, so a file published by one test can still be there for a later one. SetUp
// then gives each test its own install folder and settings that point at the server. A test
// usually goes from publish to offer to events_of, which runs the install, and ends by reading the
// executable or calling expect_unchanged.
inline constexpr std::string_view kOldProgram = "#!old pelto-gui 1.12.4\n";

// The fixed seed gives the same bytes on each run. Noise does not shrink under gzip, so a package
// of 100000 such bytes stays well above a limit of 50000.
inline std::string incompressible(std::size_t n) {
  std::mt19937 gen(7);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen());
  return out;
}

class UpdaterFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The loopback server is never reached through a proxy.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    // root_ must come first, since the rest is written below it; the server comes last because it
    // needs both www and the certificates.
    root_ = new testing_support::TempDir;
    fs::create_directory(root_->path() / "www");
    certs_ = new Certificates(Certificates::create(root_->path()));
    ours_ = new SigningKey(SigningKey::create(root_->path(), "ours"));
    theirs_ = new SigningKey(SigningKey::create(root_->path(), "theirs"));
    server_ = new UpdateServer(root_->path() / "www", *certs_);
  }
  static void TearDownTestSuite() {
    // The server goes before the certificates and the folder it was given.
    delete server_;
    delete theirs_;
    delete ours_;
    delete certs_;
    delete root_;
  }

  void SetUp() override {
    install_dir_ = std::make_unique<testing_support::TempDir>();
    executable_ = install_dir_->path() / "pelto-gui";
    write_file(executable_, kOldProgram);
    fs::permissions(executable_, fs::perms(0755));
    // Only ours_ is configured, so a package signed with theirs_ carries a well-formed signature
    // that must still be refused.
    settings_.public_key = ours_->setting();
    settings_.ca_file = certs_->ca.string();
    settings_.endpoint = server_->https_url("/pelto/latest.json");
  }

  static fs::path www(std::string_view name) { return root_->path() / "www" / name; }

  // Serves `package` under `name` and returns its .minisig text.
  static std::string publish(std::string_view name, std::string_view package, const SigningKey& key,
                             bool legacy = false) {
    // The file has to be written before sign, which takes a path and not bytes.
    write_file(www(name), package);
    return key.sign(www(name), legacy);
  }

  Update offer(std::string url, std::string signature) const {
    Update u;
    u.current_version = "1.12.4";
    u.version = "1.12.5";
    u.url = std::move(url);
    u.signature = std::move(signature);
    return u;
  }

  // The package published under `name`, offered from the server.
  Update offer_published(std::string_view name, std::string_view package) const {
    return offer(server_->https_url("/" + std::string(name)), publish(name, package, *ours_));
  }

  std::vector<DownloadEvent> events_of(const Update& update,
                                       std::expected<void, std::string>* result) const {
    std::vector<DownloadEvent> events;
    *result = download_and_install(settings_, update, executable_,
                                   [&](const DownloadEvent& e) { events.push_back(e); });
    return events;
  }

  std::expected<void, std::string> install(const Update& update) const {
    std::expected<void, std::string> result;
    events_of(update, &result);
    return result;
  }

  // The count includes the executable itself, so 1 means that no temporary file stayed behind.
  std::size_t entries_beside() const {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(install_dir_->path())) ++entries;
    return entries;
  }

  void expect_unchanged() const {
    EXPECT_EQ(read_file(executable_), kOldProgram);
    // Nothing was left beside it either.
    EXPECT_EQ(entries_beside(), 1u);
  }

  static inline testing_support::TempDir* root_ = nullptr;
  static inline Certificates* certs_ = nullptr;
  static inline SigningKey* ours_ = nullptr;
  static inline SigningKey* theirs_ = nullptr;
  static inline UpdateServer* server_ = nullptr;

  std::unique_ptr<testing_support::TempDir> install_dir_;
  fs::path executable_;
  UpdaterSettings settings_;
};

}  // namespace pelto::update::test
