// Checks that find the same large manifest again and again keep one offer,
// not one per check: what the panel holds stays where the first check left it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <thread>

#include "shell/updater_calls.h"
#include "update/updater_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELTO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELTO_ASAN 1
#endif
#endif

#ifdef PELTO_ASAN
// The sanitizer's own count (sanitizer/allocator_interface.h).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace pelto::shell {
namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t kMiB = 1 << 20;

// The bytes the program holds allocated, in every arena; under the address
// sanitizer, without what it keeps back after a free to catch later uses.
std::uint64_t bytes_in_use() {
#ifdef PELTO_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

class UpdateCheckMemory : public update::test::UpdaterFixture {};

TEST_F(UpdateCheckMemory, ThirtyChecksKeepOneOffer) {
  // Some 1 MB: the offer, and a member of many small values.
  std::string manifest = R"({"version":"1.12.5","packages":{"linux-x86_64":)"
                         R"({"url":"https://127.0.0.1/p.tar.gz","signature":"s"}},"x":[0)";
  for (int i = 1; manifest.size() < 1000 * 1000; ++i) manifest += "," + std::to_string(i % 1000);
  manifest += "]}";
  fs::create_directories(www("pelto"));
  update::test::write_file(www("pelto/latest.json"), manifest);

  OfferedUpdates offered;
  // As the window checks: the network on a thread, the answer on the main one.
  const auto check = [&] {
    std::expected<std::optional<update::Update>, std::string> checked;
    std::thread([&] { checked = update::check_for_update(settings_, "1.12.4"); }).join();
    const auto answer = check_answer(offered, std::move(checked));
    ASSERT_TRUE(answer.has_value()) << answer.error();
    ASSERT_NE(*answer, "null");
  };
  check();
  const std::uint64_t after_one = bytes_in_use();
  for (int i = 0; i < 29; ++i) check();
  const std::uint64_t after_thirty = bytes_in_use();
  std::cout << "[ in use ] after one check " << after_one / kMiB << " MiB, after thirty "
            << after_thirty / kMiB << " MiB\n";
  EXPECT_LT(after_thirty, after_one + 4 * kMiB);
}

}  // namespace
}  // namespace pelto::shell
