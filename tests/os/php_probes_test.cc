/*
 * Checks how a PHP executable's extensions are judged, first in pieces and then end to end. A `php
 * -m` listing is normalised and compared with the catalogue, a generated script then probes
 * capabilities of the extensions found, and its numbered output lines become verdicts that the
 * summary counts. The last tests run both steps against a FakePhp, which records its calls and the
 * script it was given. They also cover children that hang, flood their output or do not exist.
 */
#include "os/php_probes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/fake_php.h"
#include "os/fixtures.h"

namespace pelto::os {
namespace {

using namespace std::chrono_literals;
using testing::FakePhp;
using testing::TempDir;
using Names = std::vector<std::string>;

Names names_of(const std::vector<ExtensionEntry>& entries) {
  Names out;
  for (const auto& e : entries) out.emplace_back(e.name);
  return out;
}
Names labels_of(const std::vector<CapabilityProbe>& probes) {
  Names out;
  for (const auto& p : probes) out.emplace_back(p.label);
  return out;
}

// A `php -m` listing holding every required and recommended extension.
std::string full_listing() {
  std::string out = "[PHP Modules]\n";
  // Leaving out the optional tier gives 25 + 18 = 43 names. The extra `Zend OPcache` line adds
  // none, since it normalises to `opcache`, which is already listed.
  for (const auto& e : extension_catalogue())
    if (e.tier != ExtensionTier::kOptional) out += std::string(e.name) + "\n";
  return out + "\n[Zend Modules]\nZend OPcache\n";
}

// The try blocks keep one failing check from ending the whole script. echo prints its arguments
// one after another, so if check 3 throws, `3:` is already out and the catch completes the line as
// `3:3:0`. The verdict parser splits at the first colon and still reads that as not working.
constexpr std::string_view kAllProbesScript =
    R"php(try { echo 0, ':', (function_exists('imagejpeg')) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 0, ":0\n"; }
try { echo 1, ':', (function_exists('imagewebp')) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 1, ":0\n"; }
try { echo 2, ':', (function_exists('imagettftext')) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 2, ":0\n"; }
try { echo 3, ':', ((bool) (curl_version()['features'] & CURL_VERSION_SSL)) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 3, ":0\n"; }
try { echo 4, ':', (in_array('sqlite', PDO::getAvailableDrivers(), true)) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 4, ":0\n"; }
try { echo 5, ':', (in_array('mysql', PDO::getAvailableDrivers(), true)) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 5, ":0\n"; }
try { echo 6, ':', (class_exists('Collator') && Collator::create('en') !== null) ? '1' : '0', "\n"; } catch (\Throwable $e) { echo 6, ":0\n"; }
)php";

TEST(PhpCatalogueTest, HasItsTiersInOneRunEach) {
  const auto catalogue = extension_catalogue();
  ASSERT_EQ(catalogue.size(), 63u);
  EXPECT_EQ(extensions_of_tier(catalogue, ExtensionTier::kRequired).size(), 25u);
  EXPECT_EQ(extensions_of_tier(catalogue, ExtensionTier::kRecommended).size(), 18u);
  EXPECT_EQ(extensions_of_tier(catalogue, ExtensionTier::kOptional).size(), 20u);
  // The tiers must lie in unbroken runs: required at 0 to 24, recommended at 25 to 42, optional at
  // 43 to 62. The name checks below fix the borders.
  EXPECT_TRUE(std::is_sorted(catalogue.begin(), catalogue.end(),
                             [](const auto& a, const auto& b) { return a.tier < b.tier; }));
  EXPECT_EQ(catalogue.front().name, "ctype");
  EXPECT_EQ(catalogue[24].name, "zlib");
  EXPECT_EQ(catalogue[25].name, "intl");
  EXPECT_EQ(catalogue.back().name, "opentelemetry");
}

TEST(ModuleListingTest, NormalisesSortsAndDropsHeadings) {
  struct Case {
    std::string_view listing;
    Names modules;
  };
  // The cases show that duplicates merge, and that the prefix `ext-` is removed repeatedly but
  // only in lower case, before the name is lowered: `EXT-mbstring` keeps it. Unicode spaces are
  // trimmed like ASCII ones, and each invalid byte becomes a replacement character.
  const Case cases[] = {
      {"[PHP Modules]\nCore\n  json \t\nZend OPcache\n\n[Zend Modules]\nZend OPcache\n",
       {"core", "json", "opcache"}},
      {"EXT-mbstring\next-ext-json\next-Intl\r\nzlib", {"ext-mbstring", "intl", "json", "zlib"}},
      {"\xc2\xa0pdo\xe2\x80\x83\n\xff\xfe\n", {"pdo", "\xef\xbf\xbd\xef\xbf\xbd"}},
      {"[only a heading]\n\n   \n", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_module_listing(c.listing), c.modules) << c.listing;
}

TEST(ProbeScriptTest, IsGeneratedByteForByteAndNumberedAmongKeptProbes) {
  std::vector<CapabilityProbe> all(capability_probes().begin(), capability_probes().end());
  EXPECT_EQ(probe_script(all), kAllProbesScript);
  EXPECT_EQ(probe_script({}), "");

  // Without gd, the kept probes are numbered from 0 again.
  std::vector<ExtensionEntry> present;
  // kept_probes needs the extensions that are present; leaving out gd drops the three image
  // probes.
  for (const auto& e : extension_catalogue())
    if (e.name == "curl" || e.name == "pdo" || e.name == "intl") present.push_back(e);
  // TLS moves from number 3 to 0 and SQLite from 4 to 1. Verdicts must therefore be matched
  // against this same kept list, not against the full one.
  const auto kept = kept_probes(present);
  EXPECT_EQ(labels_of(kept), (Names{"TLS", "the SQLite driver", "the MySQL driver", "ICU data"}));
  EXPECT_TRUE(probe_script(kept).starts_with(
      "try { echo 0, ':', ((bool) (curl_version()['features'] & CURL_VERSION_SSL)) ? '1' : '0', "
      "\"\\n\"; } catch (\\Throwable $e) { echo 0, \":0\\n\"; }\ntry { echo 1, ':', "
      "(in_array('sqlite',"));
}

TEST(ProbeVerdictsTest, ReadsNumberedLines) {
  using Verdicts = std::map<std::uint64_t, bool>;
  struct Case {
    std::string_view output;
    Verdicts verdicts;
  };
  // Only a value of exactly 1, after trimming, is true, and a later line for the same number
  // replaces the earlier one. Lines without a colon or a valid number are skipped, as is a number
  // one above the 64-bit maximum, which must not wrap to 0. A single plus sign is accepted.
  const Case cases[] = {
      {"0:1\n1: 0 \n2:yes\n", {{0, true}, {1, false}, {2, false}}},
      {"0:0\n0:1", {{0, true}}},
      {"+1:0\n", {{1, false}}},
      {"-1:0\nx:0\n:0\n+:0\n++2:0\n3\n 4 : 1 :x\n", {{4, false}}},
      {" 5 :\t1\r\n", {{5, true}}},
      {"18446744073709551615:0\n18446744073709551616:0\n", {{18446744073709551615u, false}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_probe_verdicts(c.output), c.verdicts) << c.output;
}

TEST(SummaryTest, CountsFailingAndMissingExtensions) {
  const auto catalogue = extension_catalogue();
  const auto required = extensions_of_tier(catalogue, ExtensionTier::kRequired);
  const auto recommended = extensions_of_tier(catalogue, ExtensionTier::kRecommended);
  const auto optional = extensions_of_tier(catalogue, ExtensionTier::kOptional);
  const auto probes = capability_probes();
  const Names three{"a", "b", "c"};

  struct Case {
    ExtensionCheck check;
    std::string summary;
  };
  // An empty module list means that the listing failed, whatever the other fields hold. Missing
  // optional extensions are not counted: the second case lacks all 20 and still says nothing is
  // missing, and the third counts only three of its four.
  const Case cases[] = {
      {ExtensionCheck{}, "could not read `php -m`"},
      {ExtensionCheck{three, {}, optional, {}}, "3 modules, nothing missing"},
      {ExtensionCheck{three,
                      {},
                      {required[0], required[3], recommended[2], optional[0]},
                      {probes[3], probes[6]}},
       "3 modules, 2 not working (TLS, ICU data), 2 required missing, 1 recommended missing"},
      {ExtensionCheck{three, {}, {recommended[0]}, {}}, "3 modules, 1 recommended missing"},
      {ExtensionCheck{three, {}, {}, {probes[0]}}, "3 modules, 1 not working (JPEG images)"},
  };
  for (const auto& c : cases) EXPECT_EQ(summarize_extensions(c.check), c.summary);
}

TEST(CheckExtensionsTest, RunsTheListingThenTheProbes) {
  TempDir dir;
  // Probe 6 gets no line on purpose: a capability without a verdict is taken as working.
  FakePhp php(dir.path(), full_listing(), "0:1\n1:0\n2:1\n3:1\n4 : 0\n5:1\n");
  const auto check = check_extensions(php.path());
  EXPECT_EQ(check.modules.size(), 43u);
  // With all of the first two tiers present, just the 20 optional extensions are missing, in
  // catalogue order.
  EXPECT_TRUE(check.missing.size() == 20u && names_of(check.missing).front() == "imagick");
  EXPECT_EQ(labels_of(check.failing),
            (Names{"WebP images", "the SQLite driver"}));  // 6 unread: works
  EXPECT_EQ(php.script(), kAllProbesScript);
  // Two runs in this order: the listing decides which probes are kept, so it has to come first.
  EXPECT_EQ(php.calls(), "1 -m\n2 -r\n");
  EXPECT_EQ(summarize_extensions(check),
            "43 modules, 2 not working (WebP images, the SQLite driver)");
}

TEST(CheckExtensionsTest, SurvivesChildrenThatFailFloodOrHang) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string listing;
    std::string probes;
    const char* behaviour;  // set on the fake, or null
    std::string summary;
    std::string calls;
    // The default is longer than the five seconds allowed below, so a case without its own limit
    // fails if it can end only by timing out.
    std::chrono::milliseconds timeout = 10s;
  };
  // The expected calls show when the second run is skipped: after an unreadable listing, and when
  // no listed extension has a probe. A probe run that hangs costs only its verdicts; the modules
  // already read are still reported.
  const Case cases[] = {
      {"no modules", "[PHP Modules]\n\n", "", nullptr, "could not read `php -m`", "1 -m\n"},
      {"no probe kept", "json\n", "", nullptr,
       "1 modules, 24 required missing, 18 recommended missing", "1 -m\n"},
      {"floods its error stream", full_listing(), "0:0\n", "flood",
       "43 modules, 1 not working (JPEG images)", "1 -m\n2 -r\n"},
      {"probe run hangs", full_listing(), "0:0\n", "hang-r", "43 modules, nothing missing",
       "1 -m\n2 -r\n", 1s},
      {"listing hangs", full_listing(), "0:0\n", "hang-m", "could not read `php -m`", "1 -m\n", 1s},
      {"listing without end", full_listing(), "", "flood-out", "could not read `php -m`", "1 -m\n"},
      {"listing leaves a helper", full_listing(), "", "helper", "43 modules, nothing missing",
       "1 -m\n2 -r\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A folder for each case keeps the fakes and their call records apart.
    const std::string sub = dir / std::to_string(n++);
    std::filesystem::create_directories(sub);
    FakePhp php(sub, c.listing, c.probes);
    if (c.behaviour) php.set(c.behaviour);
    const auto start = std::chrono::steady_clock::now();
    const auto check = check_extensions(php.path(), c.timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << c.name;
    EXPECT_EQ(summarize_extensions(check), c.summary) << c.name;
    EXPECT_EQ(php.calls(), c.calls) << c.name;
  }

  // A program that cannot be started leaves all three lists empty, instead of reporting the whole
  // catalogue as missing.
  const auto missing = check_extensions(dir / "no/such/php");
  EXPECT_TRUE(missing.modules.empty() && missing.missing.empty() && missing.failing.empty());
}

}  // namespace
}  // namespace pelto::os
