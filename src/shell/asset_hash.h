// Perfect hashing of asset paths (hash and displace).
//
// The generator places every path of the page at a slot of its own; a lookup
// hashes the requested path, picks the displacement pair of its bucket and
// computes one slot. The slot's path then decides: the hash only says where to
// look, never whether the path is there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::shell {

struct Displacement {
  std::uint32_t d1;
  std::uint32_t d2;
};

struct PathHash {
  std::uint32_t g;   // selects the displacement pair
  std::uint32_t f1;  // multiplied by d1
  std::uint32_t f2;  // added to the slot
};

PathHash hash_path(std::uint64_t key, std::string_view path);

// The slot a path lands on; `displacements` and `slot_count` must not be empty.
std::uint32_t slot_of(const PathHash& hash, std::span<const Displacement> displacements,
                      std::uint32_t slot_count);

struct PerfectHash {
  std::uint64_t key = 0;
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slots;  // slot -> index into the input paths
};

// Builds a perfect hash for distinct paths; nullopt when none was found (only
// for pathological inputs). No paths give an empty displacement list.
std::optional<PerfectHash> build_perfect_hash(std::span<const std::string> paths);

}  // namespace pelto::shell
