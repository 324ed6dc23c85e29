#pragma once

// Examining one PHP executable: its modules ("-m") and, for the extensions it
// has, whether the capabilities behind them work ("-r" with a probe script).

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "os/capture.h"
#include "os/php_catalogue.h"

namespace pelto::os {

struct ExtensionCheck {
  std::vector<std::string> modules;      // normalised, sorted, unique
  std::vector<ExtensionEntry> present;   // catalogue order
  std::vector<ExtensionEntry> missing;   // catalogue order
  std::vector<CapabilityProbe> failing;  // probe order
};

// The module names of a `php -m` listing (bytes; ill-formed UTF-8 is read as
// U+FFFD): section headings and blank lines
// dropped, "ext-" prefixes removed, ASCII lower-cased, "zend opcache" read as
// "opcache"; sorted byte-wise, without duplicates.
std::vector<std::string> parse_module_listing(std::string_view output);

// The probes whose extension is among `present`, in table order.
std::vector<CapabilityProbe> kept_probes(const std::vector<ExtensionEntry>& present);

// The PHP script that prints "<i>:1" or "<i>:0" for each probe, numbered from 0.
std::string probe_script(const std::vector<CapabilityProbe>& probes);

// Verdicts read from the probe script's output (bytes), by probe number; unreadable
// lines are skipped, a later line for a number replaces an earlier one.
std::map<std::uint64_t, bool> parse_probe_verdicts(std::string_view output);

// Runs `php` twice (each run killed after `timeout`, or once it has printed
// more than kCaptureOutputLimit) and sorts the catalogue. A run that cannot be started
// or is killed reads as empty output.
ExtensionCheck check_extensions(const std::string& php,
                                std::chrono::milliseconds timeout = kCaptureTimeout);

// The one-line summary shown for a build.
std::string summarize_extensions(const ExtensionCheck& check);

}  // namespace pelto::os
