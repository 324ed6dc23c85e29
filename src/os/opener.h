#pragma once

// Handing a URL or a path to the desktop's opener (xdg-open; open on macOS).

#include <expected>
#include <string>
#include <string_view>

namespace pelto::os {

#ifdef __APPLE__
inline constexpr std::string_view kOpenerProgram = "open";
#else
inline constexpr std::string_view kOpenerProgram = "xdg-open";
#endif

// Starts the opener, found on PATH, with `target` as its one argument,
// standard input and output the null device and this process's standard
// error; it is not waited for (only reaped). A
// target holding a NUL byte or starting with '-' (which the opener would take
// as an option) is refused and nothing is started.
std::expected<void, std::string> run_open(std::string_view target);

// True for a URL whose scheme is http or https, in any case. The opener hands
// other schemes (file:, smb:, an application's own) to whatever claims them.
bool is_web_url(std::string_view url);

// Opens a web address: refused as run_open refuses, and for any scheme other
// than http or https.
std::expected<void, std::string> open_url(std::string_view url);

inline std::expected<void, std::string> open_path(std::string_view path) {
  return run_open(path);
}

}  // namespace pelto::os
