#pragma once

// Every text of this module that reaches the user, in one place.

#include <string_view>

namespace pelto::os::texts {

// Daemon lifecycle.
inline constexpr std::string_view kAlreadyRunning = "already running";
inline constexpr std::string_view kDaemonIsBack = "daemon is back";
inline constexpr std::string_view kServiceWaitFailed =
    "the background service has not started the daemon in 30 seconds \xe2\x80\x94 run `sudo "
    "launchctl kickstart -k system/com.sivro.pelto`, and `pelto doctor` for why";
inline constexpr std::string_view kDaemonStarted = "daemon started";
inline constexpr std::string_view kStartWaitFailed = "daemon did not start in time";
inline constexpr std::string_view kDaemonRestarted = "daemon restarted";
inline constexpr std::string_view kRestartWaitFailed =
    "daemon did not come back \xe2\x80\x94 is the background service installed? (sudo pelto "
    "install)";
// Followed by the operating system's error text, or by the not-found text
// below when the tool was found nowhere.
inline constexpr std::string_view kSpawningDaemonPrefix = "spawning daemon: ";
// The tool found nowhere: "the program `pelto` was not found beside the panel
// (<dir>), in /usr/local/bin, /opt/homebrew/bin, <HOME>/.pelto/bin, or on PATH";
// a place that was not looked at (no known own directory, no HOME) is left
// out. Built by cli_not_found_text().
inline constexpr std::string_view kCliNotFoundStart = "the program `pelto` was not found ";
inline constexpr std::string_view kCliBesidePanel = "beside the panel (";
inline constexpr std::string_view kCliNotFoundEnd = "or on PATH";
// A start that ended before it had an outcome (the program is quitting), as
// told to a start that waited for it.
inline constexpr std::string_view kStartInterrupted = "daemon start was interrupted";

// PHP build list.
inline constexpr std::string_view kPhpModulesUnreadable = "could not read `php -m`";

// A shared library that could not be opened, when the loader gives no text.
inline constexpr std::string_view kUnknownLoaderError = "unknown error";

// Opener.
inline constexpr std::string_view kNulByte = "nul byte found in provided data";
inline constexpr std::string_view kLeadingDash =
    "refusing to open an argument that starts with '-'";
inline constexpr std::string_view kNotWebUrl = "refusing to open a URL that is not http or https";

}  // namespace pelto::os::texts
