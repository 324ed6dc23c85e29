#pragma once

// The registry of PHP builds the product has installed:
// <home>/runtimes/php-builds.json, {"builds": {"<name>": PhpBuild, …}}.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pelto::os {

struct PhpBuild {
  std::string version;
  std::string fpm_binary;
  std::optional<std::string> cli_binary;
  std::optional<std::string> variant;
  bool user_registered = false;

  friend bool operator==(const PhpBuild&, const PhpBuild&) = default;
};

// Builds by name, in byte-wise name order.
using PhpBuilds = std::map<std::string, PhpBuild>;

// <home>/runtimes/php-builds.json
std::string php_registry_path(std::string_view home);

// Decodes the registry text strictly: one JSON value, nothing but JSON white
// space around it, no byte-order mark, no member of a record given twice,
// required members present and every member of its type. Unknown members are
// skipped. Records may also be written as arrays of their members.
std::optional<PhpBuilds> decode_php_registry(std::string_view text);

// Renames the file at `path` to "<name>.corrupt-<epoch_seconds>" in the same
// directory. An existing file is never replaced: when that name is taken,
// "-1", "-2", … is appended until a free one is found. Returns the new path,
// or none when the rename failed.
std::optional<std::string> set_aside(const std::string& path, std::uint64_t epoch_seconds);

// The registered builds of `home`. A missing or unreadable file, or one that
// is not UTF-8, gives no builds and is left alone; a file that does not decode
// gives no builds and is set aside.
PhpBuilds read_php_registry(std::string_view home);

}  // namespace pelto::os
