// Semantic versions (major.minor.patch, an optional pre-release after "-" and
// optional build metadata after "+"), compared by precedence.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::update {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers; empty for a release
};

// The error says what is wrong with the text.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

// Precedence: build metadata is ignored; a pre-release ranks below its release;
// numeric identifiers compare as numbers and below alphanumeric ones.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

}  // namespace pelto::update
