// Semantic versions: what parses, and which version counts as newer.
#include "update/version.h"

#include <gtest/gtest.h>

namespace pelto::update {
namespace {

TEST(SemVer, ParsesOnlySemanticVersions) {
  // The last entry has 2^64 - 1 as its major number, the largest value an unsigned 64-bit integer
  // holds. The list of bad texts has the next number up, so the pair marks the exact limit.
  for (const char* good : {"1.12.4", "0.0.0", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1",
                           "1.0.0-0.3.7", "1.0.0-x-y.7.z.92", "1.0.0+20130313144700",
                           "1.0.0-beta+exp.sha.5114f85", "18446744073709551615.0.0"}) {
    EXPECT_TRUE(parse_semver(good).has_value()) << good;
  }
  struct Bad {
    const char* text;
    const char* error;
  };
  // The reason in parentheses tells which part failed. "1.2.-3" fails in the three numbers,
  // because the patch is empty before the hyphen, and so is not called a malformed pre-release.
  const Bad bad[] = {
      {"", "\"\" is not a semantic version (expected major.minor.patch)"},
      {"1.12", "\"1.12\" is not a semantic version (expected major.minor.patch)"},
      {"1.12.4.1", "\"1.12.4.1\" is not a semantic version (expected major.minor.patch)"},
      {"v1.12.5", "\"v1.12.5\" is not a semantic version (expected major.minor.patch)"},
      {"01.2.3", "\"01.2.3\" is not a semantic version (expected major.minor.patch)"},
      {"1.2.3-", "\"1.2.3-\" is not a semantic version (malformed pre-release)"},
      {"1.2.3-01",
       "\"1.2.3-01\" is not a semantic version (pre-release number with a leading zero)"},
      {"1.2.3-a..b", "\"1.2.3-a..b\" is not a semantic version (malformed pre-release)"},
      {"1.2.3+", "\"1.2.3+\" is not a semantic version (malformed build metadata)"},
      {" 1.2.3", "\" 1.2.3\" is not a semantic version (expected major.minor.patch)"},
      {"1.2.-3", "\"1.2.-3\" is not a semantic version (expected major.minor.patch)"},
      {"18446744073709551616.0.0",
       "\"18446744073709551616.0.0\" is not a semantic version (expected major.minor.patch)"},
  };
  for (const auto& b : bad) {
    const auto v = parse_semver(b.text);
    // error() may be read only when there is no value, so a text that parses after all must end
    // the test here.
    ASSERT_FALSE(v.has_value()) << b.text;
    EXPECT_EQ(v.error(), b.error);
  }
}

// Several neighbours would swap if compared as text: beta.2 is below beta.11, and 1.2.0 below
// 1.12.4, because numbers compare by value.
TEST(SemVer, OrdersByPrecedence) {
  // Each is below the next.
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                             "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                             "1.2.0",       "1.12.4",        "1.12.5",
                             "1.13.0",      "2.0.0",         "10.0.0"};
  // Stopping at i + 1 keeps the pair inside the array: 15 entries give 14 pairs.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto a = *parse_semver(ascending[i]);
    const auto b = *parse_semver(ascending[i + 1]);
    EXPECT_EQ(compare(a, b), std::strong_ordering::less)
        << ascending[i] << " < " << ascending[i + 1];
    // The reverse comparison catches a compare that answers "less" whatever the order of its
    // arguments.
    EXPECT_EQ(compare(b, a), std::strong_ordering::greater) << ascending[i + 1];
  }
  EXPECT_EQ(compare(*parse_semver("1.12.4+build.7"), *parse_semver("1.12.4")),
            std::strong_ordering::equal);
}

}  // namespace
}  // namespace pelto::update
