/*
 * Builds an ordered list of full paths at which the tool may sit, takes the first one that stat
 * can reach, and otherwise falls back to the bare name. The error text walks the same folders in
 * the same order, so a place added to the search has to be added there too. The overloads with
 * parameters work only on what they are given; those without feed in this process's executable and
 * HOME.
 */
#include "os/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "os/path.h"
#include "os/texts.h"

namespace pelto::os {
namespace {

// The folder of the panel's own executable, when it has one.
std::optional<std::string> panel_dir(const std::optional<std::string>& own_executable) {
  // The root directory names no file, so nothing can lie beside it.
  if (!own_executable || *own_executable == "/") return std::nullopt;
  const std::size_t slash = own_executable->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // "/panel" gives "/", because substr(0, 0) would be empty and the joined path relative;
  // "/opt/app/panel" gives "/opt/app".
  return slash == 0 ? std::string("/") : own_executable->substr(0, slash);
}

constexpr std::string_view kFixedCliDirs[] = {"/usr/local/bin", "/opt/homebrew/bin"};

std::optional<std::string> home_variable() {
  const char* home = std::getenv("HOME");
  return home ? std::optional<std::string>(home) : std::nullopt;
}

std::optional<std::string> own_executable_path() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink cuts a long target without an error, so a completely filled buffer counts as a
  // failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
  // readlink writes no terminating NUL; the length has to come from n.
  return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::vector<std::string> cli_candidates(const std::optional<std::string>& own_executable,
                                        const std::optional<std::string>& home) {
  std::vector<std::string> out;
  if (const auto dir = panel_dir(own_executable)) out.push_back(join_path(*dir, kCliName));
  for (const std::string_view dir : kFixedCliDirs) out.push_back(join_path(dir, kCliName));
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
  return find_cli_among(cli_candidates(own_executable_path(), home_variable()));
}

std::string cli_not_found_text(const std::optional<std::string>& own_executable,
                               const std::optional<std::string>& home) {
  std::string text(texts::kCliNotFoundStart);
  if (const auto dir = panel_dir(own_executable))
    text.append(texts::kCliBesidePanel).append(*dir).append("), ");
  text.append("in ");
  for (const std::string_view dir : kFixedCliDirs) text.append(dir).append(", ");
  if (home) text.append(join_path(*home, kUserCliDir)).append(", ");
  text.append(texts::kCliNotFoundEnd);
  return text;
}

std::string cli_not_found_text() {
  return cli_not_found_text(own_executable_path(), home_variable());
}

}  // namespace pelto::os
