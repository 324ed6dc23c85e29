#pragma once

// Shared by the reader and the writer: finding the end of a run of bytes that
// a JSON string carries as they are.

#include <bit>
#include <cstdint>
#include <cstring>

namespace pelto::json::detail {

// The first byte in [p, end) that is '"', '\\' or a control character (below
// 0x20); end when there is none. Eight bytes at a time.
inline const char* find_special(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      const std::uint64_t quote = v ^ (kOnes * '"');
      const std::uint64_t backslash = v ^ (kOnes * '\\');
      // High bit set in each byte that is zero (quote, backslash) or below
      // 0x20; the lowest flagged byte is always exact.
      const std::uint64_t hits = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                                 ((v - kOnes * 0x20) & ~v);
      const std::uint64_t flags = hits & kHighs;
      if (flags != 0) return p + std::countr_zero(flags) / 8;
      p += 8;
    }
  }
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) return p;
  }
  return end;
}

}  // namespace pelto::json::detail
