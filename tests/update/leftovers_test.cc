// What an install cut short leaves beside the executable is removed at the
// next start and before the next install; nothing else in the folder is, nor a
// file an install is still writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "update/staged_executable.h"
#include "update/updater_fixture.h"

namespace pelto::update {
namespace {

using test::elf_program;
using test::package_of;
using test::read_file;
using test::write_file;
namespace fs = std::filesystem;

class Leftovers : public test::UpdaterFixture {
 protected:
  // The file an install leaves when its process dies while writing it.
  fs::path leave_one() const {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      auto staged = StagedExecutable::create(executable_);
      if (!staged || !staged->append(elf_program("half of a new program"))) ::_exit(1);
      [[maybe_unused]] auto n = ::write(fds[1], staged->path().data(), staged->path().size());
      ::_exit(0);  // as if killed: nothing is cleaned up
    }
    ::close(fds[1]);
    std::string path;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) path.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    return path;
  }

  // Things beside the executable that look alike but are not what an install
  // leaves, each of which must stay.
  std::vector<fs::path> lookalikes() const {
    const fs::path dir = install_dir_->path();
    std::vector<fs::path> made;
    for (const char* name :
         {".pelto-gui.update-abc", ".pelto-gui.update-abcdefg", ".pelto-gui.update-ab_def",
          "pelto-gui.update-abcdef", ".other.update-abcdef", ".pelto-gui.update-abcdef.bak"}) {
      write_file(dir / name, "not ours");
      made.push_back(dir / name);
    }
    fs::create_directory(dir / ".pelto-gui.update-Dir123");
    made.push_back(dir / ".pelto-gui.update-Dir123");
    ::mkfifo((dir / ".pelto-gui.update-Fifo12").c_str(), 0600);
    made.push_back(dir / ".pelto-gui.update-Fifo12");
    fs::create_symlink(link_target(), dir / ".pelto-gui.update-Link12");
    made.push_back(dir / ".pelto-gui.update-Link12");
    // Another user's file: only the superuser can make one.
    if (::geteuid() == 0) {
      const fs::path foreign = dir / ".pelto-gui.update-Nobody";
      write_file(foreign, "another user's");
      EXPECT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
      made.push_back(foreign);
    }
    return made;
  }

  fs::path link_target() const { return root_->path() / "link-target"; }

  void expect_kept(const std::vector<fs::path>& kept) const {
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
    EXPECT_EQ(read_file(link_target()), "the link's target");
    // Nothing else is left beside the executable.
    EXPECT_EQ(entries_beside(), kept.size() + 1);
  }
};

TEST_F(Leftovers, AreRemovedBeforeTheNextInstall) {
  write_file(link_target(), "the link's target");
  // Each interrupted attempt leaves one.
  const fs::path first = leave_one();
  const fs::path second = leave_one();
  EXPECT_NE(first, second);
  const auto kept = lookalikes();

  const std::string program = elf_program("new pelto-gui 1.12.5\n");
  const auto result = install(offer_published("next.tar.gz", package_of("pelto-gui", program)));
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read_file(executable_), program);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
  expect_kept(kept);
}

TEST_F(Leftovers, AreRemovedAtStart) {
  write_file(link_target(), "the link's target");
  const fs::path left = leave_one();
  const auto kept = lookalikes();
  // What the panel runs as it starts.
  remove_leftovers(executable_);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(read_file(executable_), test::kOldProgram);
  expect_kept(kept);
}

TEST_F(Leftovers, AFileAnInstallIsWritingIsLeftAlone) {
  auto staged = StagedExecutable::create(executable_);
  ASSERT_TRUE(staged.has_value()) << staged.error();
  const std::string program = elf_program("new pelto-gui 1.12.5\n");
  ASSERT_TRUE(staged->append(program.substr(0, 70)).has_value());
  remove_leftovers(executable_);
  EXPECT_TRUE(fs::exists(staged->path()));
  ASSERT_TRUE(staged->append(program.substr(70)).has_value());
  ASSERT_TRUE(staged->commit().has_value());
  EXPECT_EQ(read_file(executable_), program);
  EXPECT_EQ(entries_beside(), 1u);
}

TEST_F(Leftovers, WithoutUnnamedFilesACleanupNeverTakesAFileBeingMade) {
  // Where the file system refuses O_TMPFILE, a file gets a name before it is
  // locked; a cleanup running all the while must still never take one.
  const std::string program = elf_program("new pelto-gui 1.12.5\n");
  std::atomic<bool> done{false};
  std::atomic<int> cleanups{0};
  std::vector<std::thread> cleaners;
  for (int i = 0; i < 2; ++i) {
    cleaners.emplace_back([&] {
      while (!done) {
        remove_leftovers(executable_);
        ++cleanups;
      }
    });
  }
  // Each file made is checked to be still there, under its name, as the one
  // being written; the last is installed.
  constexpr int kStagings = 5000;
  int failures = 0;
  std::string first_failure;
  for (int i = 0; i < kStagings; ++i) {
    auto staged = StagedExecutable::create(executable_, StagedExecutable::Unnamed::kNever);
    std::expected<void, std::string> result =
        staged ? staged->append(program) : std::unexpected(staged.error());
    struct stat named {};
    struct stat held {};
    if (result && (::stat(staged->path().c_str(), &named) != 0 ||
                   ::fstat(staged->fd(), &held) != 0 || named.st_ino != held.st_ino)) {
      result = std::unexpected(staged->path() + " is gone");
    }
    if (result && i + 1 == kStagings) result = staged->commit();
    if (!result && failures++ == 0) first_failure = result.error();
  }
  done = true;
  for (auto& cleaner : cleaners) cleaner.join();
  EXPECT_EQ(failures, 0) << "of " << kStagings << ", first: " << first_failure;
  EXPECT_GT(cleanups.load(), 0);
  EXPECT_EQ(read_file(executable_), program);
  EXPECT_EQ(entries_beside(), 1u);
}

TEST_F(Leftovers, TwoInstallsInTwoProcessesLeaveEachOtherAlone) {
  // Each install clears leftovers first: none may take the file that the
  // other process is writing, however the two interleave.
  const std::string program = elf_program("new pelto-gui 1.12.5\n");
  const std::string package = package_of("pelto-gui", program);
  const std::string sig = publish("twice.tar.gz", package, *ours_);
  constexpr int kInstalls = 300;
  struct Child {
    pid_t pid;
    int errors;
  };
  std::vector<Child> children;
  for (int i = 0; i < 2; ++i) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      for (int n = 0; n < kInstalls; ++n) {
        const auto r = install_package(settings_, package, sig, executable_);
        if (!r) {
          [[maybe_unused]] auto w = ::write(fds[1], r.error().data(), r.error().size());
          ::_exit(1);
        }
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    children.push_back({child, fds[0]});
  }
  for (const Child& c : children) {
    const std::string error = test::read_all(c.errors);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << error;
  }
  EXPECT_EQ(read_file(executable_), program);
  EXPECT_EQ(entries_beside(), 1u);
}

}  // namespace
}  // namespace pelto::update
