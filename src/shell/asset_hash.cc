/*
 * Builds and evaluates a perfect hash that gives n distinct paths the slots 0 to n-1 with no
 * collision. The builder tries keys from 0 upwards; under each key, hash_path yields one number
 * that picks a bucket and two that the bucket's displacement turns into a slot. slot_of repeats
 * the builder's arithmetic, so the two formulas must change together. It returns a slot for
 * unknown paths too, so a lookup has to compare the path itself.
 */
#include "shell/asset_hash.h"

#include <algorithm>
#include <numeric>

namespace pelto::shell {
namespace {

constexpr std::size_t kPathsPerBucket = 4;
constexpr std::uint64_t kMaxKeys = 4096;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

}  // namespace

PathHash hash_path(std::uint64_t key, std::string_view path) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ mix(key);
  for (char c : path) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  const std::uint64_t low = mix(h);
  const std::uint64_t high = mix(low ^ key);
  return PathHash{static_cast<std::uint32_t>(low >> 32), static_cast<std::uint32_t>(low),
                  static_cast<std::uint32_t>(high)};
}

std::uint32_t slot_of(const PathHash& hash, std::span<const Displacement> displacements,
                      std::uint32_t slot_count) {
  // Needs at least one displacement and a nonzero slot_count, since both are divisors. The result
  // built from no paths must therefore not be queried.
  const auto bucket = hash.g % static_cast<std::uint32_t>(displacements.size());
  const Displacement& d = displacements[bucket];
  return (d.d2 + hash.f1 * d.d1 + hash.f2) % slot_count;  // wraps in 32 bits
}

std::optional<PerfectHash> build_perfect_hash(std::span<const std::string> paths) {
  PerfectHash out;
  const std::size_t n = paths.size();
  if (n == 0) return out;
  const auto slot_count = static_cast<std::uint32_t>(n);
  // Rounds up: 9 paths get 3 buckets.
  const std::size_t bucket_count = (n + kPathsPerBucket - 1) / kPathsPerBucket;

  for (std::uint64_t key = 0; key < kMaxKeys; ++key) {
    std::vector<PathHash> hashes;
    hashes.reserve(n);
    for (const auto& p : paths) hashes.push_back(hash_path(key, p));

    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % bucket_count].push_back(i);
    std::vector<std::size_t> order(bucket_count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Fullest buckets go first, while many slots are free, because all their members must fit
    // under one displacement. The stable sort keeps ties in index order, so equal input gives an
    // equal table.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return buckets[a].size() > buckets[b].size();
    });

    std::vector<Displacement> displacements(bucket_count, Displacement{0, 0});
    std::vector<std::size_t> slots(n, n);  // n marks a free slot
    bool placed_all = true;
    for (std::size_t b : order) {
      const auto& members = buckets[b];
      if (members.empty()) continue;
      bool placed = false;
      for (std::uint32_t d1 = 0; d1 < slot_count && !placed; ++d1) {
        for (std::uint32_t d2 = 0; d2 < slot_count && !placed; ++d2) {
          std::vector<std::uint32_t> taken;
          bool fits = true;
          for (std::size_t i : members) {
            // With 5 slots, d1 = 2, d2 = 3, f1 = 7 and f2 = 4 this is 21 % 5 = 1.
            const std::uint32_t s = (d2 + hashes[i].f1 * d1 + hashes[i].f2) % slot_count;
            // `slots` is written only once the whole bucket fits, so clashes between members of
            // this bucket show up only in `taken`.
            if (slots[s] != n || std::find(taken.begin(), taken.end(), s) != taken.end()) {
              fits = false;
              break;
            }
            taken.push_back(s);
          }
          if (!fits) continue;
          for (std::size_t k = 0; k < members.size(); ++k) slots[taken[k]] = members[k];
          displacements[b] = Displacement{d1, d2};
          placed = true;
        }
      }
      // One bucket without a fitting pair rules out the key; the next key hashes every path anew.
      if (!placed) {
        placed_all = false;
        break;
      }
    }
    if (placed_all) {
      out.key = key;
      out.displacements = std::move(displacements);
      // Each entry is now an index into `paths`: n paths in n different slots leave no free
      // marker.
      out.slots = std::move(slots);
      return out;
    }
  }
  // Duplicate paths end here after all the keys, since equal strings hash alike under each of them
  // and claim the same slot.
  return std::nullopt;
}

}  // namespace pelto::shell
