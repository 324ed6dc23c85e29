/*
 * Checks the JSON text that php_list makes from a home's registry. Each registered build is
 * examined by running its executable, here a FakePhp with a fixed module listing and probe output,
 * and becomes one row. The expected strings are complete, so field order, escaping and row order
 * are all pinned. A build that cannot be examined still gets a row, and an unusable registry gives
 * an empty list.
 */
#include "os/php_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/fake_php.h"
#include "os/fixtures.h"
#include "os/php_registry.h"

namespace pelto::os {
namespace {

using namespace std::chrono_literals;
using testing::FakePhp;
using testing::TempDir;

TEST(PhpListTest, WritesOneRowPerBuildInNameOrder) {
  TempDir home;
  std::filesystem::create_directories(home / "a");
  std::filesystem::create_directories(home / "b");
  // Build "b" is examined through its FPM executable (no cli_binary).
  FakePhp fpm_only(home / "b", "[PHP Modules]\nCore\njson\npdo\n", "0:0\n1:1\n");
  // An empty listing counts as unreadable.
  FakePhp cli(home / "a", "", "");
  // "b" is registered before "a" to show that the rows are sorted. The quotes in a's FPM path must
  // be escaped again on output.
  testing::write_file(php_registry_path(home.path()),
                      R"({"builds":{
        "b":{"version":"8.2.1","fpm_binary":")" +
                          fpm_only.path() + R"(","cli_binary":null},
        "a":{"version":"8.4.0","fpm_binary":"/opt/\"fpm\"","cli_binary":")" +
                          cli.path() + R"(","variant":"zts","user_registered":true}}})");

  // For "a" nothing is known about its modules, so missing_required stays empty instead of naming
  // all 25. For "b", json and pdo are present, which leaves 23; Core counts as a module but is not
  // a required one.
  const std::string expected =
      std::string(R"([{"version":"8.4.0","fpm_binary":"/opt/\"fpm\"","user_registered":true,)") +
      R"("variant":"zts","extension_summary":"could not read `php -m`","missing_required":[]},)" +
      R"({"version":"8.2.1","fpm_binary":")" + fpm_only.path() +
      R"(","user_registered":false,"variant":null,"extension_summary":)" +
      R"("3 modules, 1 not working (the SQLite driver), 23 required missing, )" +
      R"(18 recommended missing","missing_required":["ctype","curl","dom","fileinfo","filter",)" +
      R"("hash","iconv","mbstring","openssl","pcre","pdo_sqlite","pdo_mysql","pdo_pgsql","mysqli",)" +
      R"("phar","session","simplexml","tokenizer","xml","xmlreader","xmlwriter","zip","zlib"]}])";
  EXPECT_EQ(php_list(home.path()), expected);
}

TEST(PhpListTest, AHangingBuildIsKilledAndTheOthersStillReported) {
  TempDir home;
  std::filesystem::create_directories(home / "a");
  std::filesystem::create_directories(home / "b");
  FakePhp hangs(home / "a", "json\n", "");
  hangs.set("hang-m");
  FakePhp fine(home / "b", "json\n", "");
  // Here the builds are arrays, with version, FPM path and command-line path given by position;
  // the fields left out come out as false and null.
  testing::write_file(php_registry_path(home.path()),
                      R"({"builds":{"a":["8.1","/fpm-a",")" + hangs.path() +
                          R"("],"b":["8.3","/fpm-b",")" + fine.path() + R"("]}})");
  const auto start = std::chrono::steady_clock::now();
  const std::string list = php_list(home.path(), 1s);
  // The one-second limit applies to the hanging build, and five seconds leave room for starting
  // the processes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(list,
            std::string(R"([{"version":"8.1","fpm_binary":"/fpm-a","user_registered":false,)") +
                R"("variant":null,"extension_summary":"could not read `php -m`",)" +
                R"("missing_required":[]},{"version":"8.3","fpm_binary":"/fpm-b",)" +
                R"("user_registered":false,"variant":null,"extension_summary":)" +
                R"("1 modules, 24 required missing, 18 recommended missing","missing_required":[)" +
                R"("ctype","curl","dom","fileinfo","filter","hash","iconv","mbstring","openssl",)" +
                R"("pcre","pdo","pdo_sqlite","pdo_mysql","pdo_pgsql","mysqli","phar","session",)" +
                R"("simplexml","tokenizer","xml","xmlreader","xmlwriter","zip","zlib"]}])");
}

TEST(PhpListTest, NoRegistryGivesAnEmptyList) {
  TempDir home;
  EXPECT_EQ(php_list(home.path()), "[]");
  testing::write_file(php_registry_path(home.path()), "not json");
  EXPECT_EQ(php_list(home.path()), "[]");
  // Reading a registry that is not JSON has a side effect: afterwards the file is no longer at its
  // path.
  EXPECT_FALSE(std::filesystem::exists(php_registry_path(home.path())));
}

}  // namespace
}  // namespace pelto::os
