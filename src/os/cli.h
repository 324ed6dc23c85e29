#pragma once

// Where the command-line tool `pelto` is run from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::os {

inline constexpr std::string_view kCliName = "pelto";
// The per-user installation, relative to HOME: the tool in its folder.
inline constexpr std::string_view kUserCliDir = ".pelto/bin";
inline constexpr std::string_view kUserCliPath = ".pelto/bin/pelto";

// The places looked at, in order: beside `own_executable`, /usr/local/bin,
// /opt/homebrew/bin, then under `home` (the value of HOME, when set).
std::vector<std::string> cli_candidates(const std::optional<std::string>& own_executable,
                                        const std::optional<std::string>& home);

// The first candidate that exists (stat follows links; kind and permissions
// are not looked at), else the bare name "pelto" for a PATH lookup.
std::string find_cli_among(const std::vector<std::string>& candidates);

// find_cli_among the candidates of this process (its executable, $HOME).
std::string find_cli();

// What to say when the tool is in none of the places of cli_candidates and
// not on PATH: the program's name and every place looked at, as in
// texts::kCliNotFoundStart.
std::string cli_not_found_text(const std::optional<std::string>& own_executable,
                               const std::optional<std::string>& home);
// The same for this process.
std::string cli_not_found_text();

}  // namespace pelto::os
