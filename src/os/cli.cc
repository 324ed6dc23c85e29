#include "os/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "os/path.h"

namespace pelto::os {
namespace {

std::optional<std::string> own_executable_path() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::vector<std::string> cli_candidates(const std::optional<std::string>& own_executable,
                                        const std::optional<std::string>& home) {
  std::vector<std::string> out;
  if (own_executable) {
    const std::size_t slash = own_executable->rfind('/');
    const bool is_root = *own_executable == "/";
    if (slash != std::string::npos && !is_root)
      out.push_back(join_path(slash == 0 ? "/" : own_executable->substr(0, slash), kCliName));
  }
  out.emplace_back("/usr/local/bin/pelto");
  out.emplace_back("/opt/homebrew/bin/pelto");
  if (home) out.push_back(join_path(*home, kUserCliPath));
  return out;
}

std::string find_cli_among(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return std::string(kCliName);
}

std::string find_cli() {
  const char* home = std::getenv("HOME");
  return find_cli_among(cli_candidates(own_executable_path(),
                                       home ? std::optional<std::string>(home) : std::nullopt));
}

}  // namespace pelto::os
