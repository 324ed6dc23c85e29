// Lookup and decompression of the asset table.
#include "shell/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "shell/fixture_assets.h"
#include "shell/table_builder.h"

namespace pelto::shell {
namespace {

namespace fs = std::filesystem;
using test::brotli;
using test::fixture_assets;
using test::MemoryTable;

// Turns text into the byte vector that load_asset's result is compared with.
std::vector<std::uint8_t> bytes_of(std::string_view s) {
  return {s.begin(), s.end()};
}

// Walks the fixture folder on disk, so a file added there is checked without a change to this
// test.
TEST(AssetTable, GeneratedTableHoldsEveryFixtureFileUnchanged) {
  const fs::path root = fs::path(PELTO_SOURCE_DIR) / "tests/shell/fixtures/dist";
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    ++files;
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<std::uint8_t> want{std::istreambuf_iterator<char>(in), {}};
    const std::string key = "/" + e.path().lexically_relative(root).generic_string();
    const auto got = load_asset(fixture_assets(), key);
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_EQ(*got, want) << key;
  }
  // Each file was found above, so equal counts mean that the table has no extra entries.
  EXPECT_EQ(fixture_assets().entries.size(), files);
}

TEST(AssetTable, OnlyTheExactPathIsFound) {
  struct Case {
    std::string_view path;
    bool found;
  };
  // "/index.html" has 11 characters, so the view of length 12 takes in the NUL. A lookup that
  // treated the path as a C string would wrongly find the file.
  const Case cases[] = {
      {"/index.html", true},
      {"/assets/app.css", true},
      {"/assets/fixture-mono.woff2", true},
      {"index.html", false},   // no leading slash
      {"/INDEX.HTML", false},  // case matters
      {"/index.html/", false},
      {"/index.html ", false},
      {std::string_view("/index.html\0", 12), false},
      {"/settings", false},
      {"/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_entry(fixture_assets(), c.path) != nullptr, c.found) << c.path;
  }
}

// The hash gives a slot for unknown paths too, so find_entry has to compare the stored path before
// it returns an entry.
TEST(AssetTable, PathThatHashesOntoAnotherEntryIsNotFound) {
  const AssetTable& table = fixture_assets();
  // Every path lands on some slot; for these the slot belongs to another file.
  for (std::string_view path :
       {"/settings", "/assets/app.cs", "/assets/App.js", "/x", "/index.htm"}) {
    const auto slot = slot_of(hash_path(table.key, path), table.displacements,
                              static_cast<std::uint32_t>(table.entries.size()));
    ASSERT_LT(slot, table.entries.size());
    EXPECT_NE(table.entries[slot].path, path);
    EXPECT_EQ(find_entry(table, path), nullptr) << path;
    EXPECT_FALSE(load_asset(table, path).has_value()) << path;
  }
}

// Builds tables of several sizes, down to a single path, and checks them from both sides: no path
// is used twice, and hashing a path leads back to its slot.
TEST(AssetTable, PerfectHashPlacesEveryPathOnItsOwnSlot) {
  for (std::size_t n : {1u, 2u, 5u, 21u, 64u}) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < n; ++i)
      paths.push_back("/assets/file-" + std::to_string(i) + ".woff2");
    const auto phf = build_perfect_hash(paths);
    ASSERT_TRUE(phf.has_value()) << n;
    // The slots list maps a slot to an index into paths. If n slots hold n different indexes,
    // every path has exactly one place.
    std::set<std::size_t> seen(phf->slots.begin(), phf->slots.end());
    EXPECT_EQ(seen.size(), n);
    for (std::size_t slot = 0; slot < n; ++slot) {
      const auto& path = paths[phf->slots[slot]];
      EXPECT_EQ(
          slot_of(hash_path(phf->key, path), phf->displacements, static_cast<std::uint32_t>(n)),
          slot);
    }
  }
}

TEST(AssetTable, BytesThatDoNotDecodeAreNotFound) {
  // Long and repetitive, so it compresses to far fewer bytes than it yields and the output buffer
  // has to grow well past the input size.
  const std::string big(100'000, 'x');  // decodes in many blocks of output
  auto truncated = brotli("a file cut short by the build, long enough to span some bytes");
  // Half a stream may still decode to some text, but it never reaches its end mark and must not
  // pass as a whole file.
  truncated.resize(truncated.size() / 2);
  MemoryTable t({
      {"/ok.txt", brotli("hello")},
      {"/big.txt", brotli(big)},
      {"/garbage.css", bytes_of("this is not brotli at all")},
      {"/truncated.js", truncated},
      {"/empty.js", {}},
  });
  EXPECT_EQ(load_asset(t.table(), "/ok.txt"), bytes_of("hello"));
  EXPECT_EQ(load_asset(t.table(), "/big.txt"), bytes_of(big));
  for (std::string_view path : {"/garbage.css", "/truncated.js", "/empty.js"}) {
    // The entry is there, so the missing result below comes from decoding and not from the lookup.
    // Zero bytes fail as well, since even an empty file has a non-empty brotli stream.
    EXPECT_NE(find_entry(t.table(), path), nullptr) << path;
    EXPECT_FALSE(load_asset(t.table(), path).has_value()) << path;
  }
}

TEST(AssetTable, EmptyTableFindsNothing) {
  // A default table has no entries, so there is no slot that a lookup could read.
  const AssetTable empty;
  EXPECT_EQ(find_entry(empty, "/index.html"), nullptr);
  EXPECT_FALSE(load_asset(empty, "/index.html").has_value());
}

}  // namespace
}  // namespace pelto::shell
