#pragma once

// Whether the daemon's system service is set up for a product home directory:
// the service's property list names that directory in its PELTO_HOME setting.

#include <optional>
#include <string>
#include <string_view>

namespace pelto::os {

inline constexpr std::string_view kServiceLabel = "com.sivro.pelto";
inline constexpr std::string_view kServicePlistPath =
    "/Library/LaunchDaemons/com.sivro.pelto.plist";

// The product home directory a property list's text names, or none. The line
// form "Environment=PELTO_HOME=<value>" wins over the property-list form
// "<key>PELTO_HOME</key> … <string>value</string>", whose value is unescaped.
std::optional<std::string> plist_home(std::string_view text);

// True when both paths name the same place: equal bytes, or equal components
// (repeated separators, a trailing separator and "." components ignored).
// Neither side is resolved here.
bool same_path(std::string_view a, std::string_view b);

// True when the property list at `plist_path` can be read as UTF-8 text and
// names `home` (both resolved through realpath where they exist).
bool service_installed(const std::string& home,
                       const std::string& plist_path = std::string(kServicePlistPath));

}  // namespace pelto::os
