// Unpacking holds only small buffers: a signed gzip bomb is refused, and a
// large executable installed, while the process grows by a small fraction of
// what they unpack to.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "update/updater_fixture.h"

namespace pelto::update {
namespace {

using test::package_with_zeros;
using test::real_program;
namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1 << 20;
// Far below either size, and far above the small buffers unpacking holds and
// the package itself.
constexpr std::uint64_t kGrowthBound = 64 * kMiB;

std::uint64_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with(field)) continue;
    std::uint64_t kib = 0;
    std::istringstream(line.substr(field.size())) >> kib;
    return kib * 1024;
  }
  ADD_FAILURE() << "no " << field << " in /proc/self/status";
  return 0;
}

// How far the process's resident memory rose above where it stood at the
// start, at its highest.
class PeakGrowth {
 public:
  PeakGrowth() {
    // Resets the peak to the present resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
    before_ = status_bytes("VmRSS:");
  }
  std::uint64_t bytes() const { return status_bytes("VmHWM:") - before_; }

 private:
  std::uint64_t before_ = 0;
};

class UnpackMemory : public test::UpdaterFixture {};

TEST_F(UnpackMemory, StaysFarBelowWhatThePackageUnpacksTo) {
  struct Case {
    const char* what;
    std::uint64_t zeros;  // after a real program
    std::string error;    // empty: installed
  };
  const Case cases[] = {
      {"1 GiB of zeros, past the 512 MiB bound", 1024 * kMiB,
       "the update package unpacks to too much data"},
      {"a 160 MiB executable", 160 * kMiB - real_program().size(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Update update =
        offer_published("large.tar.gz", package_with_zeros("pelto-gui", real_program(), c.zeros));
    const PeakGrowth peak;
    const auto result = install(update);
    const std::uint64_t grown = peak.bytes();
    std::cout << "[ peak growth ] " << c.what << ": " << grown / kMiB << " MiB\n";
    EXPECT_LT(grown, kGrowthBound);
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(fs::file_size(executable_), real_program().size() + c.zeros);
      std::ifstream installed(executable_, std::ios::binary);
      std::string head(real_program().size(), '\0');
      installed.read(head.data(), static_cast<std::streamsize>(head.size()));
      EXPECT_EQ(head, real_program());
      std::string piece(kMiB, '\0');
      bool all_zeros = true;
      while (installed.read(piece.data(), kMiB) || installed.gcount() > 0) {
        const auto n = static_cast<std::size_t>(installed.gcount());
        all_zeros = all_zeros && piece.find_first_not_of('\0') >= n;
      }
      EXPECT_TRUE(all_zeros);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.error);
      expect_unchanged();
    }
  }
}

}  // namespace
}  // namespace pelto::update
