/*
 * Finds out what a PHP executable offers, in at most two runs. The module listing from the first
 * run is normalised, sorted and matched against the catalogue, which splits into present and
 * missing entries. The probes of the present extensions are then joined into one script for the
 * second run, and its output lines are matched back to the probes by position. A run without
 * output leaves the later fields empty, and the summary is worked out from whatever was filled in.
 */
#include "os/php_probes.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "json/utf8.h"
#include "os/decimal.h"
#include "os/texts.h"
#include "os/unicode_text.h"

namespace pelto::os {
namespace {

// The prefix is stripped in a loop, so "ext-ext-foo" becomes "foo". Lower-casing comes before the
// opcache comparison, which therefore matches "Zend OPcache" in any letter case.
std::string normalise_module(std::string_view line) {
  while (line.starts_with("ext-")) line.remove_prefix(4);
  std::string name(line);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name == "zend opcache") name = "opcache";
  return name;
}

// Standard output of `php` run with `args`, or none when it did not run to its end.
std::optional<std::string> run_php(const std::string& php, std::vector<std::string> args,
                                   std::chrono::milliseconds timeout) {
  auto captured = capture_output(php, args, timeout);
  if (!captured) return std::nullopt;
  return std::move(captured->out);
}

}  // namespace

std::vector<std::string> parse_module_listing(std::string_view output) {
  const std::string text = json::to_valid_utf8(output);
  std::vector<std::string> modules;
  for (std::string_view line : split_lines(text)) {
    line = json::trim_whitespace(line);
    if (line.empty() || line.starts_with('[')) continue;
    modules.push_back(normalise_module(line));
  }
  // `std::unique` drops only neighbouring duplicates, so the sort must come first;
  // check_extensions also relies on this order for its binary search.
  std::sort(modules.begin(), modules.end());
  modules.erase(std::unique(modules.begin(), modules.end()), modules.end());
  return modules;
}

std::vector<CapabilityProbe> kept_probes(const std::vector<ExtensionEntry>& present) {
  std::vector<CapabilityProbe> kept;
  for (const auto& probe : capability_probes()) {
    const bool has = std::any_of(present.begin(), present.end(), [&](const ExtensionEntry& e) {
      return e.name == probe.extension;
    });
    if (has) kept.push_back(probe);
  }
  return kept;
}

// Each probe has its own try block, so one that throws does not stop those after it. PHP's echo
// prints its arguments one by one, so "0:" is already out when expression 0 throws; the catch then
// adds "0:0", and the line reads "0:0:0".
std::string probe_script(const std::vector<CapabilityProbe>& probes) {
  std::string script;
  for (std::size_t i = 0; i < probes.size(); ++i) {
    const std::string n = std::to_string(i);
    script += "try { echo " + n + ", ':', (";
    script += probes[i].expression;
    script += ") ? '1' : '0', \"\\n\"; } catch (\\Throwable $e) { echo " + n + ", \":0\\n\"; }\n";
  }
  return script;
}

std::map<std::uint64_t, bool> parse_probe_verdicts(std::string_view output) {
  const std::string text = json::to_valid_utf8(output);
  std::map<std::uint64_t, bool> verdicts;
  for (std::string_view line : split_lines(text)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const auto number = parse_decimal<std::uint64_t>(json::trim_whitespace(line.substr(0, colon)));
    if (!number) continue;
    // Splitting at the first colon reads "0:0:0" as number 0 with the text "0:0". Anything but
    // exactly "1" counts as false, so that probe is rightly taken as not working.
    verdicts[*number] = json::trim_whitespace(line.substr(colon + 1)) == "1";
  }
  return verdicts;
}

ExtensionCheck check_extensions(const std::string& php, std::chrono::milliseconds timeout) {
  ExtensionCheck check;
  if (auto listing = run_php(php, {"-m"}, timeout)) check.modules = parse_module_listing(*listing);
  // With no modules, both `present` and `missing` stay empty instead of the whole catalogue being
  // reported as missing.
  if (check.modules.empty()) return check;

  for (const auto& entry : extension_catalogue()) {
    const bool has = std::binary_search(check.modules.begin(), check.modules.end(), entry.name);
    (has ? check.present : check.missing).push_back(entry);
  }
  const auto kept = kept_probes(check.present);
  if (kept.empty()) return check;

  const auto output = run_php(php, {"-r", probe_script(kept)}, timeout);
  if (!output) return check;
  const auto verdicts = parse_probe_verdicts(*output);
  // The script numbered the probes by their index in `kept`, so the same vector must be used here.
  // A probe without a verdict, say because the script ended early, is not counted as failing.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto it = verdicts.find(i);
    if (it != verdicts.end() && !it->second) check.failing.push_back(kept[i]);
  }
  return check;
}

// Missing optional extensions are left out of the text. With 40 modules, one failing probe
// labelled "X" and two required extensions missing, the result is "40 modules, 1 not working (X),
// 2 required missing".
std::string summarize_extensions(const ExtensionCheck& check) {
  const std::size_t n = check.modules.size();
  if (n == 0) return std::string(texts::kPhpModulesUnreadable);
  const std::size_t k = check.failing.size();
  const std::size_t r = extensions_of_tier(check.missing, ExtensionTier::kRequired).size();
  const std::size_t c = extensions_of_tier(check.missing, ExtensionTier::kRecommended).size();
  std::string summary = std::to_string(n) + " modules, ";
  if (k == 0 && r == 0 && c == 0) return summary + "nothing missing";

  std::vector<std::string> parts;
  if (k != 0) {
    std::string labels;
    for (const auto& probe : check.failing) {
      if (!labels.empty()) labels += ", ";
      labels += probe.label;
    }
    parts.push_back(std::to_string(k) + " not working (" + labels + ")");
  }
  if (r != 0) parts.push_back(std::to_string(r) + " required missing");
  if (c != 0) parts.push_back(std::to_string(c) + " recommended missing");
  for (std::size_t i = 0; i < parts.size(); ++i) summary += (i ? ", " : "") + parts[i];
  return summary;
}

}  // namespace pelto::os
