/*
 * Checks where the panel looks for its command line program and what it says when the search
 * fails. cli_candidates builds the ordered list of paths from the executable's path and the home
 * directory, find_cli_among picks the first that exists, and cli_not_found_text describes the same
 * places in words. Either input may be absent, which drops its place from the list and from the
 * text.
 */
#include "os/cli.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/fixtures.h"

namespace pelto::os {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(CliCandidatesTest, LooksBesideTheExecutableThenFixedPlacesThenHome) {
  using List = std::vector<std::string>;
  struct Case {
    std::optional<std::string> exe;
    std::optional<std::string> home;
    List expected;
  };
  // Joining must not double a slash, be it for a program in the root directory or a home that ends
  // in one. The path / has no file name and adds no candidate, while an empty home, unlike an
  // absent one, still adds a relative path.
  const Case cases[] = {
      {"/opt/panel/bin/pelto-gui", "/home/u",
       List{"/opt/panel/bin/pelto", "/usr/local/bin/pelto", "/opt/homebrew/bin/pelto",
            "/home/u/.pelto/bin/pelto"}},
      {std::nullopt, std::nullopt, List{"/usr/local/bin/pelto", "/opt/homebrew/bin/pelto"}},
      {"/pelto-gui", "/home/u/",
       List{"/pelto", "/usr/local/bin/pelto", "/opt/homebrew/bin/pelto",
            "/home/u/.pelto/bin/pelto"}},
      {"/", "", List{"/usr/local/bin/pelto", "/opt/homebrew/bin/pelto", ".pelto/bin/pelto"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cli_candidates(c.exe, c.home), c.expected) << c.exe.value_or("<none>");
}

TEST(FindCliTest, TakesTheFirstThatExists) {
  TempDir dir;
  const std::string first = dir / "a/pelto";
  const std::string second = dir / "b/pelto";
  const std::string dangling = dir / "c/pelto";
  const std::string folder = dir / "d/pelto";
  write_file(second, "");
  std::filesystem::create_directories(dir / "c");
  std::filesystem::create_symlink(dir / "nowhere", dangling);
  std::filesystem::create_directories(folder);

  // The first path does not exist yet; creating it afterwards shows that order decides between two
  // that do.
  EXPECT_EQ(find_cli_among({first, second}), second);
  write_file(first, "");
  EXPECT_EQ(find_cli_among({first, second}), first);
  EXPECT_EQ(find_cli_among({dangling, folder, second}), folder);  // kind is not looked at
  // A link to nowhere counts as absent. With no match the bare name is returned, without a
  // directory.
  EXPECT_EQ(find_cli_among({dangling, dir / "none"}), "pelto");
  EXPECT_EQ(find_cli_among({}), "pelto");
}

// Found nowhere: the text names the program and every place looked at, in
// the order of the search.
TEST(CliNotFoundTest, NamesTheProgramAndEveryPlaceLookedAt) {
  struct Case {
    std::optional<std::string> exe;
    std::optional<std::string> home;
    std::string text;
  };
  const Case cases[] = {
      {"/opt/panel/bin/pelto-gui", "/home/u",
       "the program `pelto` was not found beside the panel (/opt/panel/bin), in /usr/local/bin, "
       "/opt/homebrew/bin, /home/u/.pelto/bin, or on PATH"},
      {std::nullopt, std::nullopt,
       "the program `pelto` was not found in /usr/local/bin, /opt/homebrew/bin, or on PATH"},
      {"/pelto-gui", "/home/u/",
       "the program `pelto` was not found beside the panel (/), in /usr/local/bin, "
       "/opt/homebrew/bin, /home/u/.pelto/bin, or on PATH"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cli_not_found_text(c.exe, c.home), c.text) << c.exe.value_or("<none>");
}

}  // namespace
}  // namespace pelto::os
