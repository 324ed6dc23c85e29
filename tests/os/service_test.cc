/*
 * Checks how a home folder is read from a service file's text, how two paths are compared, and the
 * question built on both: does the installed service belong to this home? The first two work on
 * text alone, while the last needs real files and a symbolic link.
 */
#include "os/service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "os/fixtures.h"

namespace pelto::os {
namespace {

using testing::TempDir;
using testing::write_file;

// The line form is trimmed at both ends and its first match counts. An empty value there is still
// a value, "", and not the nullopt that means no home was named.
TEST(PlistHomeTest, ReadsTheLineFormThenThePropertyListForm) {
  struct Case {
    std::string_view text;
    std::optional<std::string> home;
  };
  // In the property list form spaces are kept and entities are replaced in a single pass, so
  // "&amp;lt;" becomes "&lt;" and not "<". Numeric references such as "&#38;" stay as written.
  const Case cases[] = {
      {"", std::nullopt},
      {"Environment=PELTO_HOME=/srv/pelto\n", "/srv/pelto"},
      {"  \tEnvironment=PELTO_HOME=  /srv/a b \t\r\nEnvironment=PELTO_HOME=/later\n", "/srv/a b"},
      {"Environment=PELTO_HOME=", ""},
      {"# Environment=PELTO_HOME=/commented\n", std::nullopt},
      // The line form wins even when the key element comes first.
      {"<key>PELTO_HOME</key><string>/other</string>\nEnvironment=PELTO_HOME=/line\n", "/line"},
      {"<dict>\n  <key>PELTO_HOME</key>\n  <string>/Users/me/Library/Application "
       "Support/Pelto</string>\n</dict>\n",
       "/Users/me/Library/Application Support/Pelto"},
      {"<key>PELTO_HOME</key><!-- any text --><string> /spaced </string>", " /spaced "},
      {"<key>PELTO_HOME</key><string>/a&amp;b</string>", "/a&b"},
      {"<key>PELTO_HOME</key><string>&amp;lt;</string>", "&lt;"},
      {"<key>PELTO_HOME</key><string>&lt;&gt;&quot;&apos;&#38;</string>", "<>\"'&#38;"},
      {"Environment=PELTO_HOME=a&amp;b", "a&amp;b"},  // the line form is not unescaped
      {"<key>PELTO_HOME</key>\n<integer>1</integer>", std::nullopt},
      {"<string>/x</string><key>PELTO_HOME</key>", std::nullopt},
      {"<key>PELTO_HOME</key><string>/unterminated", std::nullopt},
      {"<key>OTHER</key><string>/x</string>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plist_home(c.text), c.home) << c.text;
}

// Repeated slashes, a trailing slash and inner "." components do not count. A ".." is kept,
// because behind a symbolic link /a/../b need not be /b, and a leading "./" still makes a
// difference.
TEST(SamePathTest, ComparesBytesOrComponents) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool same;
  };
  const Case cases[] = {
      {"/a/b", "/a/b", true},     {"/a/b/", "/a/b", true}, {"/a//b", "/a/b", true},
      {"/a/./b/.", "/a/b", true}, {"/a/B", "/a/b", false}, {"/a/../b", "/b", false},
      {"a/b", "/a/b", false},     {"./a", "a", false},     {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(ServiceInstalledTest, MatchesTheHomeTheServiceNames) {
  TempDir dir;
  const std::string home = dir / "home";
  std::filesystem::create_directories(home);
  // Gives the same folder a second name, which a comparison of the texts alone would call
  // different.
  std::filesystem::create_directory_symlink(home, dir / "link");
  const std::string plist = dir / "service.plist";
  const auto entry = [](const std::string& value) {
    return "<plist><dict>\n<key>PELTO_HOME</key>\n<string>" + value + "</string>\n</dict></plist>";
  };
  struct Case {
    std::optional<std::string> plist_text;  // none: no file
    std::string home;
    bool installed;
  };
  // The link is tried on either side, so both paths have to be resolved. The entry with the stray
  // byte names the right home and is still refused because of its encoding.
  const Case cases[] = {
      {std::nullopt, home, false},
      {entry(home), home, true},
      {entry(home + "/"), home, true},
      {entry(dir / "link"), home, true},
      {entry(home), dir / "link", true},
      {entry(dir / "elsewhere"), home, false},
      {"Environment=PELTO_HOME=" + home + "\n", home, true},
      {entry(home) + "\xff", home, false},  // not UTF-8
      {"<key>PELTO_HOME</key>", home, false},
      // Neither side exists: compared as written.
      {entry(dir / "missing/./x"), dir / "missing/x", true},
  };
  for (const auto& c : cases) {
    // Clears the previous case's file, so that a case without text really has none. Removing a
    // file that is not there is no error.
    std::filesystem::remove(plist);
    if (c.plist_text) write_file(plist, *c.plist_text);
    EXPECT_EQ(service_installed(c.home, plist), c.installed)
        << c.plist_text.value_or("<no file>") << " / " << c.home;
  }
  // A directory where the property list should be counts as none.
  std::filesystem::remove(plist);
  std::filesystem::create_directory(plist);
  EXPECT_FALSE(service_installed(home, plist));
}

}  // namespace
}  // namespace pelto::os
