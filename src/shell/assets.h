// The page's files, compiled into the program Brotli-compressed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/asset_hash.h"

namespace pelto::shell {

struct AssetEntry {
  std::string_view path;  // always begins with "/"
  std::span<const std::uint8_t> compressed;
};

// A read-only map from path to compressed bytes, generated at build time.
struct AssetTable {
  std::uint64_t key = 0;
  std::span<const Displacement> displacements;
  std::span<const AssetEntry> entries;  // in slot order
};

// The entry stored under exactly `path`, or nullptr.
const AssetEntry* find_entry(const AssetTable& table, std::string_view path);

// Decompresses one stored file; nullopt when the bytes do not decode to the end.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> compressed);

// Looks `path` up and decompresses it afresh; a path that is absent or whose
// bytes do not decode is not found.
std::optional<std::vector<std::uint8_t>> load_asset(const AssetTable& table, std::string_view path);

}  // namespace pelto::shell
