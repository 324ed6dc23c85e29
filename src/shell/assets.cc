/*
 * Turns a path into decoded bytes: the path is hashed to one candidate slot, the entry there is
 * compared with it, and a match is streamed through a Brotli decoder into a new vector.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace pelto::shell {
namespace {

constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* s) const { BrotliDecoderDestroyInstance(s); }
};

}  // namespace

const AssetEntry* find_entry(const AssetTable& table, std::string_view path) {
  // slot_of requires both to be non-empty; an empty table simply holds no path.
  if (table.displacements.empty() || table.entries.empty()) return nullptr;
  const auto slot = slot_of(hash_path(table.key, path), table.displacements,
                            static_cast<std::uint32_t>(table.entries.size()));
  const AssetEntry& entry = table.entries[slot];
  return entry.path == path ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(compressed.size());
  std::array<std::uint8_t, kChunk> block{};
  std::size_t offset = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = nullptr;

  for (;;) {
    // Refills only once the decoder has used up the previous piece: 10000 compressed bytes go in
    // as 4096, 4096 and 1808.
    if (avail_in == 0 && offset < compressed.size()) {
      avail_in = std::min(kChunk, compressed.size() - offset);
      next_in = compressed.data() + offset;
      offset += avail_in;
    }
    std::size_t avail_out = block.size();
    std::uint8_t* next_out = block.data();
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                                &avail_out, &next_out, nullptr);
    // next_out has moved past the bytes just written, so exactly those are appended, whatever the
    // result code.
    out.insert(out.end(), block.data(), next_out);
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // All input is handed over and consumed, yet the stream has not ended: it is truncated or
        // empty. Without this check the loop would spin forever.
        if (avail_in == 0 && offset >= compressed.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> load_asset(const AssetTable& table,
                                                    std::string_view path) {
  const AssetEntry* entry = find_entry(table, path);
  if (entry == nullptr) return std::nullopt;
  return decompress(entry->compressed);
}

}  // namespace pelto::shell
