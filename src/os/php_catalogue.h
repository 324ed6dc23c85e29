#pragma once

// What a PHP build is expected to bring: the extension catalogue and the
// capability probes run against builds that have the extension.

#include <span>
#include <string_view>
#include <vector>

namespace pelto::os {

enum class ExtensionTier { kRequired = 0, kRecommended = 1, kOptional = 2 };

struct ExtensionEntry {
  std::string_view name;     // module name as normalised from `php -m`
  std::string_view purpose;  // what it is needed for
  ExtensionTier tier;
};

struct CapabilityProbe {
  std::string_view extension;   // a catalogue name
  std::string_view label;       // shown in the summary
  std::string_view expression;  // PHP, true when the capability works
  std::string_view why;
};

// 63 rows: the required, then the recommended, then the optional extensions.
std::span<const ExtensionEntry> extension_catalogue();

// 7 rows, in the order they are run.
std::span<const CapabilityProbe> capability_probes();

// The entries of `entries` with tier `tier`, in their order.
std::vector<ExtensionEntry> extensions_of_tier(std::span<const ExtensionEntry> entries,
                                               ExtensionTier tier);

}  // namespace pelto::os
