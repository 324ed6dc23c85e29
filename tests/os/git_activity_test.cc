/*
 * Builds site folders in a temporary root and checks how git activity is found. The git folder is
 * resolved first, either as a `.git` directory or through the path inside a `.git` file, and then
 * the latest modification time of `index`, `HEAD` and `logs/HEAD` is taken in milliseconds. A site
 * that yields no usable time is absent from the result instead of being an error, so the tests
 * compare whole maps. Tests that need files create their own root and share no state.
 */
#include "os/git_activity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "os/file_read.h"
#include "os/fixtures.h"
#include "support/hostile_files.h"

namespace pelto::os {
namespace {

using testing::TempDir;
using testing::write_file;

// Creates `path` with the modification time `seconds` + `nanos` after the epoch.
void touch(const std::string& path, long seconds, long nanos = 0) {
  // write_file has to create missing parent folders too, since callers pass paths such as
  // `.git/logs/HEAD` below folders that do not exist yet.
  write_file(path, "x");
  // utimensat takes the access time first and the modification time second; both get the same
  // value.
  const timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  // A failing ASSERT in this helper returns from touch only; the calling test goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(SiteActivityTest, TakesTheLatestOfTheGitFiles) {
  TempDir root;
  const auto site = [&](std::string_view name) {
    const std::string path = root / name;
    std::filesystem::create_directories(path);
    return path;
  };

  const std::string head_only = site("head-only");
  touch(head_only + "/.git/HEAD", 1, 500'000'000);

  const std::string all_three = site("all-three");
  touch(all_three + "/.git/index", 2000, 250'000'000);
  touch(all_three + "/.git/HEAD", 1000);
  // 3000 s and 999'999'999 ns must give 3'000'999 ms: what is below a millisecond is cut off, not
  // rounded up to 3'001'000.
  touch(all_three + "/.git/logs/HEAD", 3000, 999'999'999);

  // A worktree: .git is a file naming the git directory.
  touch(root / "store/absolute/index", 4000);
  const std::string absolute = site("absolute");
  write_file(absolute + "/.git", "gitdir: " + (root / "store/absolute") + "\n");

  touch(root / "store/relative/HEAD", 5000);
  const std::string relative = site("relative");
  // The tab and the trailing space are dropped, and `..` starts at the site folder, so this leads
  // to store/relative under the root.
  write_file(relative + "/.git", "gitdir:\t../store/relative \n");

  const std::string empty_target = site("empty-target");  // "gitdir:" alone: the folder itself
  write_file(empty_target + "/.git", "gitdir:\n");
  touch(empty_target + "/HEAD", 6000);

  const std::string before_epoch = site("before-epoch");
  // A time before the epoch counts as no time: this site is left out, while the next one still
  // reports the 7000 s of its index.
  touch(before_epoch + "/.git/HEAD", -5);
  const std::string partly_before = site("partly-before");
  touch(partly_before + "/.git/HEAD", -5);
  touch(partly_before + "/.git/index", 7000);

  const std::string no_git = site("no-git");
  const std::string empty_git = site("empty-git");
  std::filesystem::create_directories(empty_git + "/.git");
  const std::string not_gitdir = site("not-gitdir");
  write_file(not_gitdir + "/.git", "ref: refs/heads/main\n");
  const std::string not_utf8 = site("not-utf8");
  write_file(not_utf8 + "/.git", "gitdir: /tmp/\xff\n");
  const std::string dangling = site("dangling");
  write_file(dangling + "/.git", "gitdir: " + (root / "nowhere") + "\n");
  const std::string fifo = site("fifo");
  ASSERT_EQ(::mkfifo((fifo + "/.git").c_str(), 0600), 0);  // must not block the scan

  // head_only is passed twice and gives one entry, because the result is a map keyed by site path.
  const auto activity = site_activity_job(
      {head_only, all_three, absolute, relative, empty_target, before_epoch, partly_before, no_git,
       empty_git, not_gitdir, not_utf8, dangling, fifo, root / "missing", head_only});
  const std::map<std::string, std::uint64_t> expected{
      {head_only, 1'500},    {all_three, 3'000'999},    {absolute, 4'000'000},
      {relative, 5'000'000}, {empty_target, 6'000'000}, {partly_before, 7'000'000},
  };
  EXPECT_EQ(activity, expected);
}

TEST(SiteActivityTest, WritesAnObjectOfPathsAndMilliseconds) {
  EXPECT_EQ(site_activity_json({}), "{}");
  EXPECT_EQ(site_activity_json({{"/srv/a \"b\"", 1'700'000'000'123u}, {"/srv/c", 0}}),
            R"({"/srv/a \"b\"":1700000000123,"/srv/c":0})");
  EXPECT_EQ(site_activity_job({}).size(), 0u);
}

TEST(SiteActivityTest, GitDirOfFollowsTheGitdirFile) {
  TempDir root;
  std::filesystem::create_directories(root / "a/.git");
  // The test creates neither this target nor c's: git_dir_of reports where the file points even if
  // no folder is there.
  write_file(root / "b/.git", "gitdir: /abs/dir\n");
  write_file(root / "c/.git", "gitdir: rel/dir");
  struct Case {
    std::string site;
    std::optional<std::string> git_dir;
  };
  const Case cases[] = {
      {root / "a", root / "a/.git"},    {root / "a/", root / "a/.git"}, {root / "b", "/abs/dir"},
      {root / "c", root / "c/rel/dir"}, {root / "none", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(git_dir_of(c.site), c.git_dir) << c.site;
}

TEST(SiteActivityTest, HostileGitFilesAreRefusedAtOnce) {
  TempDir root;
  for (const auto& hostile : testing_support::kHostileFiles) {
    const std::string site = root / hostile.name;
    std::filesystem::create_directories(site);
    hostile.make(site + "/.git", kMaxFileReadBytes);
    testing_support::within_a_second(hostile.name, [&] {
      EXPECT_EQ(git_dir_of(site), std::nullopt) << hostile.name;
      EXPECT_TRUE(site_activity_job({site}).empty()) << hostile.name;
    });
  }
}

TEST(SiteActivityTest, APathHoldingANulHasNoTime) {
  TempDir root;
  touch(root / "a/.git/HEAD", 5);
  // The explicit lengths keep the NUL and what follows it in the string. A system call would stop
  // at the NUL and find the existing `a` or `a/.git`, so these paths must be refused before they
  // reach one.
  write_file(root / "b/.git", "gitdir: " + (root / "a/.git") + std::string("\0junk", 5));
  const std::string cut = root / "a" + std::string("\0/elsewhere", 11);
  EXPECT_EQ(git_dir_of(cut), std::nullopt);
  EXPECT_EQ(file_mtime_ms(root / "a/.git" + std::string("\0x", 2), "HEAD"), std::nullopt);
  EXPECT_EQ(site_activity_job({cut, root / "b", root / "a"}),
            (std::map<std::string, std::uint64_t>{{root / "a", 5000}}));
}

}  // namespace
}  // namespace pelto::os
