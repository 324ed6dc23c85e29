/*
 * Checks which directory becomes the home and where the daemon's socket lies below it. The first
 * test hands all inputs to resolve_pelto_home as plain values, so its rows do not depend on the
 * machine. The last one goes through pelto_home and the real process environment, which it changes
 * step by step and puts back at the end.
 */
#include "ipc/home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace pelto::ipc {
namespace {

constexpr std::string_view kNoHome =
    "could not determine a config directory for the current platform";

// PELTO_HOME wins if it is set and valid UTF-8, then a non-empty HOME, then the user database. An
// empty HOME is passed over, unlike an empty PELTO_HOME, and an empty database entry counts as
// none.
TEST(HomeTest, ResolvesTheProductHomeDirectory) {
  using Env = std::optional<std::string_view>;
  struct Case {
    Env pelto_home;
    Env home;
    std::optional<std::string> user_database;
    std::string_view result;  // the path, or the error text
  };
  const Case cases[] = {
      {"/tmp/x", "/home/a", "/db", "/tmp/x"},
      // Empty counts as set: paths below it are relative.
      {"", "/home/a", "/db", ""},
      {"relative/dir", std::nullopt, std::nullopt, "relative/dir"},
      // Not UTF-8: ignored, the default under the user's home is used.
      {"/tmp/\xff\xfe", "/home/a", "/db", "/home/a/Library/Application Support/Pelto"},
      {std::nullopt, "/home/a", "/db", "/home/a/Library/Application Support/Pelto"},
      // HOME is taken as it is, UTF-8 or not.
      {std::nullopt, "/home/\xe9t\xe9", "/db", "/home/\xe9t\xe9/Library/Application Support/Pelto"},
      {std::nullopt, "", "/db", "/db/Library/Application Support/Pelto"},
      {std::nullopt, std::nullopt, "/db", "/db/Library/Application Support/Pelto"},
      {std::nullopt, std::nullopt, std::nullopt, kNoHome},
      {std::nullopt, "", "", kNoHome},
      {"\x80", std::nullopt, std::nullopt, kNoHome},
  };
  for (const auto& c : cases) {
    // The user database comes in as a callable, so a row can supply its answer without a real
    // lookup.
    const auto home = resolve_pelto_home(c.pelto_home, c.home, [&] { return c.user_database; });
    EXPECT_EQ(home ? home->string() : home.error(), c.result)
        << c.pelto_home.value_or("(unset)") << " / " << c.home.value_or("(unset)");
  }
}

TEST(HomeTest, SocketPathUnderTheHome) {
  EXPECT_EQ(daemon_socket_path("/tmp/x").string(), "/tmp/x/run/peltod.sock");
  EXPECT_EQ(daemon_socket_path("").string(), "run/peltod.sock");
}

// The environment and the user database as the process sees them.
TEST(HomeTest, ReadsTheEnvironment) {
  const char* saved_pelto = std::getenv("PELTO_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied before the first setenv, since changing the environment may invalidate the pointers
  // getenv returned.
  const std::optional<std::string> restore_pelto =
      saved_pelto ? std::optional<std::string>(saved_pelto) : std::nullopt;
  const std::optional<std::string> restore_home =
      saved_home ? std::optional<std::string>(saved_home) : std::nullopt;

  ::setenv("PELTO_HOME", "/srv/pelto", 1);
  EXPECT_EQ(pelto_home().value(), "/srv/pelto");

  ::unsetenv("PELTO_HOME");
  ::setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(pelto_home().value(), "/home/tester/Library/Application Support/Pelto");

  ::unsetenv("HOME");
  // The account running the test may have no recorded home, so the expected result depends on what
  // the database gives here.
  const auto recorded = user_database_home();
  const auto home = pelto_home();
  if (recorded) {
    EXPECT_EQ(home.value(), std::filesystem::path(*recorded) / "Library/Application Support/Pelto");
  } else {
    EXPECT_EQ(home.error(), kNoHome);
  }

  // A variable that was absent is unset again rather than set to empty, because an empty
  // PELTO_HOME counts as set.
  restore_pelto ? ::setenv("PELTO_HOME", restore_pelto->c_str(), 1) : ::unsetenv("PELTO_HOME");
  restore_home ? ::setenv("HOME", restore_home->c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace pelto::ipc
