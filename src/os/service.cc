/*
 * Decides whether the service's property list belongs to a given home directory. The file's text
 * is searched for the home it names, first line by line and then by key element. That path and the
 * given one are resolved through the file system and compared component by component. A file that
 * cannot be read, is not UTF-8 or names no home counts as not installed.
 */
#include "os/service.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "json/utf8.h"
#include "os/file_read.h"
#include "os/unicode_text.h"

namespace pelto::os {
namespace {

constexpr std::string_view kLinePrefix = "Environment=PELTO_HOME=";
constexpr std::string_view kKeyElement = "<key>PELTO_HOME</key>";
constexpr std::string_view kStringOpen = "<string>";
constexpr std::string_view kStringClose = "</string>";

// Replaced text is not scanned again. `from` must not be empty, or the position would never
// advance.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos;
       pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out.append(to);
  }
  out.append(text, pos);
  return out;
}

// "&amp;" goes last, so that nothing is unescaped twice.
std::string unescape_plist(std::string value) {
  // For example, "&amp;lt;" passes through the first four steps unchanged and ends as "&lt;", not
  // "<".
  value = replace_all(std::move(value), "&lt;", "<");
  value = replace_all(std::move(value), "&gt;", ">");
  value = replace_all(std::move(value), "&quot;", "\"");
  value = replace_all(std::move(value), "&apos;", "'");
  return replace_all(std::move(value), "&amp;", "&");
}

// Path components: a root marker, then the names; empty names and "." after
// the first component are dropped.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.push_back("/");
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = std::min(path.find('/', pos), path.size());
    const std::string_view part = path.substr(pos, slash - pos);
    // "/a//./b/" gives "/", "a", "b". A leading "." is kept, so "./a" and "a" differ, and ".." is
    // kept as an ordinary name.
    if (!part.empty() && (part != "." || (parts.empty() && pos == 0))) parts.push_back(part);
    pos = slash + 1;
  }
  return parts;
}

std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  // A path that cannot be resolved is compared as written.
  if (::realpath(path.c_str(), buffer) == nullptr) return path;
  return buffer;
}

}  // namespace

std::optional<std::string> plist_home(std::string_view text) {
  for (std::string_view line : split_lines(text)) {
    line = json::trim_whitespace(line);
    if (line.starts_with(kLinePrefix))
      return std::string(json::trim_whitespace(line.substr(kLinePrefix.size())));
  }
  const std::size_t key = text.find(kKeyElement);
  if (key == std::string_view::npos) return std::nullopt;
  // The search starts behind the key, so string elements of earlier settings are passed over.
  const std::size_t open = text.find(kStringOpen, key + kKeyElement.size());
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t begin = open + kStringOpen.size();
  const std::size_t close = text.find(kStringClose, begin);
  if (close == std::string_view::npos) return std::nullopt;
  return unescape_plist(std::string(text.substr(begin, close - begin)));
}

bool same_path(std::string_view a, std::string_view b) {
  return a == b || components(a) == components(b);
}

bool service_installed(const std::string& home, const std::string& plist_path) {
  const auto text = read_regular_file(plist_path);
  if (!text || !json::is_valid_utf8(*text)) return false;
  const auto named = plist_home(*text);
  if (!named) return false;
  return same_path(resolved(*named), resolved(home));
}

}  // namespace pelto::os
