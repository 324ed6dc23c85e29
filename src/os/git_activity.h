#pragma once

// When a site folder was last worked on, from its git metadata: the latest
// modification time of the git directory's index, HEAD and logs/HEAD.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::os {

// The git directory of the folder `site`: <site>/.git when it is a directory,
// else the path a "gitdir: <path>" file there names (relative to `site` unless
// absolute). None without either, and for a path holding a NUL byte.
std::optional<std::string> git_dir_of(std::string_view site);

// Milliseconds since the epoch of the last change of <dir>/<name> (links
// followed); none when its status cannot be read, it lies before the epoch or
// the path holds a NUL byte.
std::optional<std::uint64_t> file_mtime_ms(std::string_view dir, std::string_view name);

// Path → latest activity in epoch milliseconds, for every path that has one.
// Blocking file-system work; run it on a blocking pool.
std::map<std::string, std::uint64_t> site_activity_job(const std::vector<std::string>& paths);

// The page's JSON object: {"<path>": <epoch ms>, …}.
std::string site_activity_json(const std::map<std::string, std::uint64_t>& activity);

}  // namespace pelto::os
