// Builds an asset table in memory, for cases the generator never writes
// (bytes that do not decode).
#pragma once

#include <brotli/encode.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/assets.h"

namespace pelto::shell::test {

inline std::vector<std::uint8_t> brotli(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

class MemoryTable {
 public:
  // Each file: its path and the bytes stored for it (already compressed, or not).
  explicit MemoryTable(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files)
      : files_(std::move(files)) {
    std::vector<std::string> paths;
    for (const auto& f : files_) paths.push_back(f.first);
    auto phf = build_perfect_hash(paths);
    displacements_ = phf->displacements;
    for (std::size_t slot : phf->slots) {
      entries_.push_back(AssetEntry{files_[slot].first, files_[slot].second});
    }
    table_.key = phf->key;
    table_.displacements = displacements_;
    table_.entries = entries_;
  }
  MemoryTable(const MemoryTable&) = delete;
  MemoryTable& operator=(const MemoryTable&) = delete;

  const AssetTable& table() const { return table_; }

 private:
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files_;
  std::vector<Displacement> displacements_;
  std::vector<AssetEntry> entries_;
  AssetTable table_;
};

}  // namespace pelto::shell::test
