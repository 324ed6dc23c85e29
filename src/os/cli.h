#pragma once

// Where the command-line tool `pelto` is run from.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto::os {

inline constexpr std::string_view kCliName = "pelto";
// The per-user installation, relative to HOME.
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

}  // namespace pelto::os
