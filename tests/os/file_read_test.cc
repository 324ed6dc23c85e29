#include "os/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "os/fixtures.h"

namespace pelto::os {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(ReadRegularFileTest, WholeFilesUpToTheBound) {
  TempDir dir;
  write_file(dir / "ten", "0123456789");
  write_file(dir / "empty", "");
  struct Case {
    std::string path;
    std::size_t bound;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {dir / "ten", 100, "0123456789"},
      {dir / "ten", 10, "0123456789"},
      {dir / "ten", 9, std::nullopt},
      {dir / "empty", 0, ""},
      {dir / "missing", 100, std::nullopt},
      {dir.path(), 100, std::nullopt},  // a folder
      {dir / "ten" + std::string("\0x", 2), 100, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_regular_file(c.path, c.bound), c.bytes) << c.path << " within " << c.bound;
}

// A file that reports a size smaller than what it holds (the kernel's files
// report none) is held to the bound by what is read, not by what it reports.
TEST(ReadRegularFileTest, TheBoundHoldsWhenTheReportedSizeIsSmaller) {
  const std::string maps = "/proc/self/maps";
  struct stat st {};
  ASSERT_EQ(::stat(maps.c_str(), &st), 0);
  ASSERT_TRUE(S_ISREG(st.st_mode));
  ASSERT_LT(st.st_size, 16);

  const auto whole = read_regular_file(maps);
  ASSERT_TRUE(whole.has_value());
  ASSERT_GT(whole->size(), 16u);
  for (const std::size_t bound : {std::size_t{16}, static_cast<std::size_t>(st.st_size)}) {
    const auto bounded = read_regular_file(maps, bound);
    EXPECT_FALSE(bounded.has_value()) << bounded->size() << " bytes read within " << bound;
  }
}

}  // namespace
}  // namespace pelto::os
