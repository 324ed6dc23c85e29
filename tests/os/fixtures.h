#pragma once

// Temporary directories, files and scripts for the os tests.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace pelto::os::testing {

// A fresh temporary directory, removed with everything in it at the end,
// named by a plain string.
class TempDir {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return dir_.file(name); }

 private:
  testing_support::TempDir dir_;
  std::string path_ = dir_.path().string();
};

inline void write_file(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Writes an executable script (its text must start with a #! line).
inline void write_script(const std::string& path, std::string_view text) {
  write_file(path, text);
  ::chmod(path.c_str(), 0755);
}

inline std::optional<std::string> read_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[8192];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

// Polls until `path` exists (a child wrote it) or `limit` passes.
inline std::optional<std::string> wait_for_file(const std::string& path,
                                                std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (std::filesystem::exists(path)) return read_file(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

using testing_support::ScopedEnv;

// The state letter of /proc/<pid>/stat ('Z' for a zombie), or none when the
// process no longer exists.
inline std::optional<char> process_state(pid_t pid) {
  const auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  const std::size_t paren = stat->rfind(')');
  if (paren == std::string::npos || paren + 2 >= stat->size()) return std::nullopt;
  return (*stat)[paren + 2];
}

}  // namespace pelto::os::testing
