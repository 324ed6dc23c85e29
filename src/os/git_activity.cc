/*
 * Dates site folders by their git metadata: each path is resolved to its git directory, the newest
 * modification time among a few files there is kept, and the resulting map is written as one JSON
 * object. A path that yields no time is left out instead of being reported as zero.
 */
#include "os/git_activity.h"

#include <sys/stat.h>

#include <algorithm>

#include "json/utf8.h"
#include "json/writer.h"
#include "os/file_read.h"
#include "os/path.h"

namespace pelto::os {
namespace {

constexpr std::string_view kGitdirPrefix = "gitdir:";
constexpr std::string_view kActivityFiles[] = {"index", "HEAD", "logs/HEAD"};

// The system would read such a path only up to the NUL: another file.
bool has_nul(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> git_dir_of(std::string_view site) {
  if (has_nul(site)) return std::nullopt;
  const std::string dot_git = join_path(site, ".git");
  struct stat st {};
  if (::stat(dot_git.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dot_git;

  const auto text = read_regular_file(dot_git);
  if (!text || !json::is_valid_utf8(*text)) return std::nullopt;
  const std::string_view content(*text);
  if (!content.starts_with(kGitdirPrefix)) return std::nullopt;
  // Trimming drops the line end after the path. In site "/srv/a", "gitdir: ../r/.git" gives
  // "/srv/a/../r/.git"; the ".." is left for the system to resolve.
  const std::string_view target = json::trim_whitespace(content.substr(kGitdirPrefix.size()));
  if (target.starts_with('/')) return std::string(target);
  return join_path(site, target);
}

std::optional<std::uint64_t> file_mtime_ms(std::string_view dir, std::string_view name) {
  const std::string path = join_path(dir, name);
  if (has_nul(path)) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // A negative time would wrap to a huge number in the unsigned cast below.
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  // Nanoseconds are cut, not rounded: 5 s and 250,999,999 ns give 5250.
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000 +
         static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 1'000'000;
}

std::map<std::string, std::uint64_t> site_activity_job(const std::vector<std::string>& paths) {
  std::map<std::string, std::uint64_t> activity;
  for (const auto& path : paths) {
    const auto git_dir = git_dir_of(path);
    if (!git_dir) continue;
    std::optional<std::uint64_t> latest;
    for (const auto name : kActivityFiles) {
      const auto ms = file_mtime_ms(*git_dir, name);
      // A missing file is skipped; the 0 only stands in until the first time is found.
      if (ms) latest = std::max(latest.value_or(0), *ms);
    }
    if (latest) activity.insert_or_assign(path, *latest);
  }
  return activity;
}

std::string site_activity_json(const std::map<std::string, std::uint64_t>& activity) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  // The map is ordered by key, so equal input gives identical text.
  for (const auto& [path, ms] : activity) w.key(path).u64(ms);
  w.end_object();
  return out;
}

}  // namespace pelto::os
