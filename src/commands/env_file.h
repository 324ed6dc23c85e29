#pragma once

// A site's `.env` file and the connection settings it declares.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "zuvdb/config.h"

namespace pelto::commands {

using EnvMap = std::map<std::string, std::string>;

// KEY=VALUE lines: Unicode white space trimmed around the line, the key and
// the value; blank lines and lines starting with '#' skipped; one pair of
// equal surrounding quotes removed; a later key replaces an earlier one.
EnvMap parse_env_text(std::string_view text);

// The `.env` file in `site_path`; a file that cannot be read, is not a regular
// file, is larger than os::kMaxFileReadBytes or is not UTF-8 gives an empty
// map. Never waits on a FIFO or a device.
EnvMap read_env_file(std::string_view site_path);

// The settings `DB_CONNECTION` declares, or none when it is absent or names
// no known engine.
std::optional<zuvdb::ConnectionConfig> config_from_env(const EnvMap& env,
                                                       std::string_view site_path);

// The last component of a folder path, ignoring trailing '/' and '.'; empty
// for "", "/" and a path ending in "..".
std::string folder_name(std::string_view path);

// `DB_PORT`: decimal digits with an optional '+', at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

}  // namespace pelto::commands
