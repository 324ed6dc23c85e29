// Unpacking the package: one plain executable, and nothing else, comes out.
#include "update/archive.h"

#include <gtest/gtest.h>

#include "update/update_fixture.h"

namespace pelto::update {
namespace {

using test::gzip;
using test::tar_end;
using test::tar_entry;

// 2048 tar blocks of 512 bytes, so a test can fill it exactly.
constexpr std::uint64_t kLimit = 1 << 20;

struct Unpacked {
  std::string name;
  std::string bytes;
};

// The one file, gathered from the pieces handed out.
std::expected<Unpacked, std::string> unpack(std::string_view archive,
                                            std::uint64_t limit = kLimit) {
  // On an error the bytes gathered so far are dropped with this string; only a full success hands
  // them on.
  std::string bytes;
  auto out = unpack_executable(archive, limit,
                               [&](std::string_view piece) -> std::expected<void, std::string> {
                                 // A piece is a view, so its bytes are copied out during the call;
                                 // the empty result tells the unpacker to go on.
                                 bytes.append(piece);
                                 return {};
                               });
  if (!out) return std::unexpected(out.error());
  // Holds the reported size against the bytes received whenever a package unpacks through this
  // helper.
  EXPECT_EQ(out->size, bytes.size());
  return Unpacked{out->name, std::move(bytes)};
}

std::string pax(std::string_view record) {
  // "<len> <key>=<value>\n", where len counts itself.
  std::string body = " " + std::string(record) + "\n";
  // The first guess allows two digits. For mtime=1 the body has 9 characters, and 11 fits. For the
  // 70000-letter comment the body has 70010: the guess 70012 has five digits, which makes 70015,
  // so the length is worked out again from the five.
  std::string len = std::to_string(body.size() + 2);
  if (len.size() + body.size() != std::stoul(len)) len = std::to_string(body.size() + len.size());
  return len + body;
}

TEST(UnpackExecutable, TakesTheOneFile) {
  for (const char* name : {"pelto-gui", "./pelto-gui"}) {
    const auto out = unpack(gzip(tar_entry(name, "new program") + tar_end()));
    ASSERT_TRUE(out.has_value()) << name << ": " << out.error();
    // The leading ./ is not part of the name handed back.
    EXPECT_EQ(out->name, "pelto-gui");
    EXPECT_EQ(out->bytes, "new program");
  }
  // A pax header may name the entry; attributes such as mtime are ignored.
  const auto named =
      unpack(gzip(tar_entry("PaxHeaders/x", pax("mtime=1") + pax("path=pelto-gui"), 'x') +
                  tar_entry("something-else", "bytes") + tar_end()));
  ASSERT_TRUE(named.has_value()) << named.error();
  // The path record replaces the entry's own name, something-else, while the bytes still come from
  // that entry.
  EXPECT_EQ(named->name, "pelto-gui");
  EXPECT_EQ(named->bytes, "bytes");
}

TEST(UnpackExecutable, HandsOutTheWholeFileInPieces) {
  // Longer than one piece, and not a whole number of tar blocks.
  std::string program(200001, '\0');
  // The pattern repeats after 251 bytes, which does not divide 512, so a lost or swapped tar block
  // would shift it and show. The size is 390 blocks and 321 bytes.
  for (std::size_t i = 0; i < program.size(); ++i) program[i] = static_cast<char>(i * 7 % 251);
  const auto out =
      unpack(gzip(tar_entry("g", "global", 'g') + tar_entry("pelto-gui", program) + tar_end()));
  ASSERT_TRUE(out.has_value()) << out.error();
  EXPECT_EQ(out->bytes, program);
}

TEST(UnpackExecutable, CountsEverythingUnpackedAgainstTheLimit) {
  // Header, data and the two end blocks come to exactly the limit.
  const std::string archive =
      gzip(tar_entry("pelto-gui", std::string(kLimit - 3 * 512, 'a')) + tar_end());
  // 512 for the header, 1047040 of data, which is 2045 full blocks and needs no padding, and 1024
  // for the end make 1048576. One byte less is refused, so the limit itself is still allowed.
  EXPECT_TRUE(unpack(archive, kLimit).has_value());
  EXPECT_EQ(unpack(archive, kLimit - 1).error(), "the update package unpacks to too much data");
  // What follows the end blocks counts as well.
  const std::string trailing =
      gzip(tar_entry("pelto-gui", "x") + tar_end() + std::string(kLimit, '\0'));
  // The file itself is tiny here; the zeros after the end blocks alone use up the limit.
  EXPECT_EQ(unpack(trailing, kLimit).error(), "the update package unpacks to too much data");
}

TEST(UnpackExecutable, StopsAtTheFirstErrorOfTheReceiver) {
  const std::string archive = gzip(tar_entry("pelto-gui", std::string(300000, 'a')) + tar_end());
  int calls = 0;
  const auto out =
      unpack_executable(archive, kLimit, [&](std::string_view) -> std::expected<void, std::string> {
        ++calls;
        // The receiver's text comes back unchanged, and with data longer than one piece a count of
        // 1 shows that nothing more is handed out after the refusal.
        return std::unexpected("No space left on device");
      });
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error(), "No space left on device");
  EXPECT_EQ(calls, 1);
}

TEST(UnpackExecutable, RefusesEverythingElse) {
  // A good entry; placed next to a bad header or entry, it shows that one bad part is enough to
  // refuse the whole package.
  const std::string exe = tar_entry("pelto-gui", "x");
  struct Case {
    const char* what;
    std::string archive;
    const char* error;
  };
  // In "unpacks too large" the data alone equals the limit and the header goes over it. In the
  // last case 513 bytes keep the header and the single data byte, so padding and end blocks are
  // missing.
  const Case cases[] = {
      {"absolute path", gzip(tar_entry("/usr/bin/pelto-gui", "x") + tar_end()),
       "the update package holds an unsafe path: /usr/bin/pelto-gui"},
      {"parent folder", gzip(tar_entry("../pelto-gui", "x") + tar_end()),
       "the update package holds an unsafe path: ../pelto-gui"},
      {"nested path", gzip(tar_entry("bin/pelto-gui", "x") + tar_end()),
       "the update package holds an unsafe path: bin/pelto-gui"},
      {"pax path traversal",
       gzip(tar_entry("h", pax("path=../../pelto-gui"), 'x') + exe + tar_end()),
       "the update package holds an unsafe path: ../../pelto-gui"},
      {"gnu long name traversal",
       gzip(tar_entry("././@LongLink", std::string("../pelto-gui") + '\0', 'L') + exe + tar_end()),
       "the update package holds an unsafe path: ../pelto-gui"},
      {"symbolic link", gzip(tar_entry("pelto-gui", "", '2', "/etc/passwd") + tar_end()),
       "the update package holds a link"},
      {"hard link", gzip(tar_entry("pelto-gui", "", '1', "other") + tar_end()),
       "the update package holds a link"},
      {"pax link", gzip(tar_entry("h", pax("linkpath=/etc"), 'x') + exe + tar_end()),
       "the update package holds a link"},
      {"folder", gzip(tar_entry("bin/", "", '5') + exe + tar_end()),
       "the update package holds something other than a file: bin/"},
      {"device", gzip(tar_entry("null", "", '3') + tar_end()),
       "the update package holds something other than a file: null"},
      {"two files", gzip(exe + tar_entry("README", "y") + tar_end()),
       "the update package holds more than one file"},
      {"no file", gzip(tar_end()), "the update package holds no executable"},
      {"no end blocks", gzip(exe), "the update package is not a valid .tar.gz archive"},
      {"truncated gzip", gzip(exe + tar_end()).substr(0, 30),
       "the update package is not a valid .tar.gz archive"},
      {"not gzip", exe + tar_end(), "the update package is not a valid .tar.gz archive"},
      {"unpacks too large", gzip(tar_entry("pelto-gui", std::string(kLimit, 'a')) + tar_end()),
       "the update package unpacks to too much data"},
      {"oversized pax header",
       gzip(tar_entry("h", pax("comment=" + std::string(70000, 'c')), 'x') + exe + tar_end()),
       "the update package holds an oversized header"},
      {"oversized long name",
       gzip(tar_entry("././@LongLink", std::string(70000, 'n'), 'L') + exe + tar_end()),
       "the update package holds an oversized header"},
      {"data after the gzip stream", gzip(exe + tar_end()) + "x",
       "the update package is not a valid .tar.gz archive"},
      {"cut off inside the file", gzip((exe + tar_end()).substr(0, 513)),
       "the update package is not a valid .tar.gz archive"},
  };
  for (const auto& c : cases) {
    const auto out = unpack(c.archive);
    ASSERT_FALSE(out.has_value()) << c.what;
    EXPECT_EQ(out.error(), c.error) << c.what;
  }

  std::string bad_sum = tar_entry("pelto-gui", "x");
  // The header checksum is a sum of its bytes and was stored before this change; q is one more
  // than p, so it no longer agrees.
  bad_sum[0] = 'q';
  EXPECT_EQ(unpack(gzip(bad_sum + tar_end())).error(),
            "the update package is not a valid .tar.gz archive");
}

}  // namespace
}  // namespace pelto::update
