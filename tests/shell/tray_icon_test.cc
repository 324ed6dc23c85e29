// The compiled-in tray icon: its PNG form and what it shows.
#include "shell/tray_icon.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace pelto::shell {
namespace {

// Takes the icon's PNG apart with a small reader, so that its container and its pixels can be
// checked separately. chunks splits the file and uses this big-endian read for lengths and
// checksums. One test then checks the order of the chunks and the header fields; the other
// inflates the image data and looks at single pixels.
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
  bool crc_ok;
};

std::vector<Chunk> chunks(std::span<const std::uint8_t> png) {
  std::vector<Chunk> out;
  // The first chunk follows the 8-byte signature. A chunk takes at least 12 bytes: length, type
  // and checksum, 4 each.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t len = be32(&png[at]);
    const std::uint8_t* type = &png[at + 4];
    Chunk c{std::string(type, type + 4), {type + 4, type + 4 + len}, false};
    // The checksum covers type and data but not the length field, hence len + 4 from the type
    // onwards.
    const auto crc = crc32(0, type, len + 4);
    c.crc_ok = crc == be32(type + 4 + len);
    out.push_back(std::move(c));
    // IHDR has 13 data bytes, so the next chunk starts at 8 + 12 + 13 = 33.
    at += 12 + len;
  }
  return out;
}

TEST(TrayIcon, IsA44PixelRgbaPngWithThreeChunks) {
  const auto png = tray_icon_png();
  ASSERT_GT(png.size(), 8u);
  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));

  const auto cs = chunks(png);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[0].type, "IHDR");
  EXPECT_EQ(cs[1].type, "IDAT");
  EXPECT_EQ(cs[2].type, "IEND");
  for (const auto& c : cs) EXPECT_TRUE(c.crc_ok) << c.type;
  const auto& h = cs[0].data;
  ASSERT_EQ(h.size(), 13u);
  EXPECT_EQ(be32(&h[0]), 44u);  // width
  EXPECT_EQ(be32(&h[4]), 44u);  // height
  EXPECT_EQ(h[8], 8);           // bit depth
  EXPECT_EQ(h[9], 6);           // RGBA
  EXPECT_EQ(h[12], 0);          // not interlaced
}

TEST(TrayIcon, ShowsLimeNodesOnTransparency) {
  const auto cs = chunks(tray_icon_png());
  ASSERT_EQ(cs.size(), 3u);
  // Each row is one filter byte plus 44 pixels of 4 bytes, 177 in all, so the image inflates to 44
  // * 177 = 7788 bytes.
  std::vector<std::uint8_t> raw(44 * (1 + 44 * 4));
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &size, cs[1].data.data(), static_cast<uLong>(cs[1].data.size())),
            Z_OK);
  ASSERT_EQ(size, raw.size());
  const auto pixel = [&](int x, int y) {
    // The 1 skips the row's filter byte: pixel (22, 7) starts at 7 * 177 + 1 + 88 = 1328.
    return &raw[static_cast<std::size_t>(y * (1 + 44 * 4) + 1 + x * 4)];
  };

  int opaque = 0;
  for (int y = 0; y < 44; ++y) {
    // Filter 0 means that the row holds plain samples; with another filter, pixel would read
    // differences instead of colours.
    EXPECT_EQ(raw[static_cast<std::size_t>(y * (1 + 44 * 4))], 0) << "row filter";
    for (int x = 0; x < 44; ++x) {
      const std::uint8_t* p = pixel(x, y);
      EXPECT_EQ(p[0], 0xC3);  // every pixel is the lime colour; coverage is alpha
      EXPECT_EQ(p[1], 0xFB);
      EXPECT_EQ(p[2], 0x3C);
      if (p[3] == 255) ++opaque;
    }
  }
  EXPECT_EQ(pixel(0, 0)[3], 0);  // corners are transparent
  EXPECT_EQ(pixel(43, 43)[3], 0);
  EXPECT_EQ(pixel(22, 7)[3], 255);  // the top node
  EXPECT_GT(opaque, 60);
  // At most 644 of the 1936 pixels may be fully opaque, so a filled square fails.
  EXPECT_LT(opaque, 44 * 44 / 3);
}

}  // namespace
}  // namespace pelto::shell
