/*
 * Turns version text into a SemVer and ranks two of them. Parsing cuts the text from its end:
 * build metadata is checked and dropped, pre-release identifiers are checked and kept, and three
 * numbers must remain. Ranking relies on what parsing has refused, above all leading zeros in
 * numeric identifiers, so a SemVer filled in by hand must keep the same rules.
 */
#include "update/version.h"

#include <charconv>

#include "update/texts.h"

namespace pelto::update {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool identifier_chars(std::string_view s) {
  for (char c : s) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return !s.empty();
}

// Yields at least one piece and keeps empty ones: "a..b" gives "a", "" and "b", and that empty
// piece is what makes the callers refuse doubled or trailing dots. The pieces point into `s`.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto at = s.find(sep, start);
    out.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// "0" passes and "01" does not. A number above 18446744073709551615 makes from_chars report an
// error, so it is refused rather than wrapped.
bool read_number(std::string_view s, std::uint64_t& out) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::expected<SemVer, std::string> parse_semver(std::string_view text) {
  const auto bad = [&](std::string_view why) {
    return std::unexpected(texts::not_semver(text, why));
  };
  std::string_view rest = text;
  // Must be cut before the search for "-", since metadata may hold hyphens: in "1.0.0+a-b" nothing
  // is a pre-release.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    for (auto part : split(rest.substr(plus + 1), '.')) {
      if (!identifier_chars(part)) return bad(texts::kMalformedBuildMetadata);
    }
    rest = rest.substr(0, plus);
  }
  SemVer v;
  // The first hyphen splits; later ones belong to the identifiers, so "1.0.0-x-y" has the single
  // identifier "x-y".
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (auto part : split(rest.substr(dash + 1), '.')) {
      if (!identifier_chars(part)) return bad(texts::kMalformedPreRelease);
      if (all_digits(part) && part.size() > 1 && part[0] == '0') {
        return bad(texts::kPreReleaseLeadingZero);
      }
      v.pre.emplace_back(part);
    }
    rest = rest.substr(0, dash);
  }
  const auto core = split(rest, '.');
  if (core.size() != 3) return bad(texts::kExpectedMajorMinorPatch);
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!read_number(core[i], *fields[i])) return bad(texts::kExpectedMajorMinorPatch);
  }
  return v;
}

std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // False orders below true, so the side with an empty list is the greater; two releases come out
  // equal.
  if (a.pre.empty() || b.pre.empty()) {
    // A release ranks above every pre-release of the same version.
    return a.pre.empty() <=> b.pre.empty();
  }
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    const std::string& x = a.pre[i];
    const std::string& y = b.pre[i];
    const bool xn = all_digits(x);
    const bool yn = all_digits(y);
    if (xn && yn) {
      // Without leading zeros the longer number is the larger, and equal lengths compare as text.
      // "9" ranks below "10" by length, and identifiers too long for 64 bits still compare
      // correctly.
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros
      if (auto c = x <=> y; c != 0) return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // All shared identifiers were equal, so the longer list wins: "alpha" ranks below "alpha.1".
  return a.pre.size() <=> b.pre.size();
}

}  // namespace pelto::update
