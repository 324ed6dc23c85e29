#pragma once

// The product home directory and the daemon's socket under it.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelto::ipc {

// PELTO_HOME when it is set and valid UTF-8 (unchanged, even when empty);
// else "Library/Application Support/Pelto" under the user's home directory:
// HOME when set and not empty, else the current user's entry in the user
// database. Computed afresh on every call. The error is
// "could not determine a config directory for the current platform".
std::expected<std::filesystem::path, std::string> pelto_home();

// <home>/run/peltod.sock
std::filesystem::path daemon_socket_path(const std::filesystem::path& home);

// The home directory recorded for the current user id; none when there is no
// entry or it is empty.
std::optional<std::string> user_database_home();

// pelto_home() with its inputs given: the environment values (none when
// unset) and the user database lookup.
std::expected<std::filesystem::path, std::string> resolve_pelto_home(
    std::optional<std::string_view> pelto_home_env, std::optional<std::string_view> home_env,
    const std::function<std::optional<std::string>()>& user_database);

}  // namespace pelto::ipc
