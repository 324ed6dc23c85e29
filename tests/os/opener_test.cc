/*
 * Checks what reaches the system's opener program when a URL or a path is opened, and which
 * targets are refused before anything starts. A script under the opener's name, first on PATH,
 * writes what it received to a record file. Tests of accepted targets wait for that file, and
 * tests of refusals check that it stays absent.
 */
#include "os/opener.h"

#include <gtest/gtest.h>

#include <chrono>

#include "os/fixtures.h"

namespace pelto::os {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempDir;

// A stand-in opener first on PATH records each argument on a line of its own,
// the count first.
class OpenerTest : public ::testing::Test {
 protected:
  OpenerTest() {
    // The record is written under a temporary name and then moved into place, so a waiting test
    // sees it whole or not at all. PATH keeps /usr/bin and /bin after the fake so that the script
    // can find `mv`.
    testing::write_script(bin_ / std::string(kOpenerProgram),
                          "#!/bin/sh\n"
                          "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                              record_ + ".tmp'\nmv '" + record_ + ".tmp' '" + record_ + "'\n");
  }
  TempDir bin_;
  std::string record_ = bin_ / "record";
  ScopedEnv path_{"PATH", bin_.path() + ":/usr/bin:/bin"};
};

TEST_F(OpenerTest, StartsTheOpenerWithExactlyOneArgument) {
  struct Case {
    std::expected<void, std::string> (*open)(std::string_view);
    std::string target;
  };
  const Case cases[] = {
      {open_url, "https://example.test/a b?c=d&e=$HOME;`x`"},
      {open_url, "http://shop.test"},
      {open_url, "HTTPS://EXAMPLE.TEST/"},
      {open_path, "/no/such/folder with spaces"},
      {open_path, "/srv/site"},
      {open_path, ""},
  };
  for (const auto& c : cases) {
    // Otherwise the wait below would be met by the previous case's record.
    std::filesystem::remove(record_);
    EXPECT_TRUE(c.open(c.target).has_value()) << c.target;
    EXPECT_EQ(testing::wait_for_file(record_, 5s), "1\n" + c.target + "\n");
  }
}

// Only web addresses are opened as URLs: any other scheme would reach whatever
// application claims it.
TEST_F(OpenerTest, OpensOnlyHttpAndHttpsUrls) {
  const char* urls[] = {
      "file:///etc/passwd",
      "smb://fileserver/share",
      "x-custom-app://run?cmd=rm",
      "javascript:alert(1)",
      "httpx://example.test",
      "https",
      " https://example.test",
      "//example.test",
      "/etc/passwd",
      "",
  };
  for (const char* url : urls) {
    EXPECT_EQ(open_url(url),
              std::unexpected(std::string("refusing to open a URL that is not http or https")))
        << url;
  }
  // Gives an opener started by mistake time to write its record before its absence is checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(std::filesystem::exists(record_));  // nothing was started
}

TEST_F(OpenerTest, RefusesOptionsAndNulBytes) {
  struct Case {
    std::string target;
    std::string error;
  };
  // The order of the checks shows in the texts: `-` followed by a NUL reports the NUL, and
  // `--help` given to open_url reports the dash, not the scheme.
  const Case cases[] = {
      {"--help", "refusing to open an argument that starts with '-'"},
      {"-", "refusing to open an argument that starts with '-'"},
      {std::string("/a\0b", 4), "nul byte found in provided data"},
      {std::string("-\0", 2), "nul byte found in provided data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_url(c.target), std::unexpected(c.error));
    EXPECT_EQ(open_path(c.target), std::unexpected(c.error));
  }
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(std::filesystem::exists(record_));  // nothing was started
}

TEST_F(OpenerTest, TheOpenerReadsAndWritesNothingOfThePanels) {
  // `$$` is the script's own pid, so the links show the streams it was started with; inside
  // `$(...)` readlink's own output is a pipe.
  testing::write_script(bin_ / std::string(kOpenerProgram),
                        "#!/bin/sh\n"
                        "in=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1)\n"
                        "printf '%s\\n%s\\n' \"$in\" \"$out\" > '" +
                            record_ + ".tmp'\nmv '" + record_ + ".tmp' '" + record_ + "'\n");
  EXPECT_TRUE(open_url("https://example.test").has_value());
  EXPECT_EQ(testing::wait_for_file(record_, 5s), "/dev/null\n/dev/null\n");
}

TEST_F(OpenerTest, ReportsAMissingOpener) {
  TempDir empty;
  ScopedEnv path("PATH", empty.path());
  // The failed launch is returned by the call itself, with the system's text.
  EXPECT_EQ(open_url("https://example.test"),
            std::unexpected(std::string("No such file or directory (os error 2)")));
}

}  // namespace
}  // namespace pelto::os
