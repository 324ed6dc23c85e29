/*
 * Works out the product's home directory and the socket path below it. pelto_home reads the
 * environment and passes it on, with the user database lookup as a callback, to
 * resolve_pelto_home, which applies the order of precedence to what it is given.
 */
#include "ipc/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "ipc/texts.h"
#include "json/utf8.h"

namespace pelto::ipc {

std::expected<std::filesystem::path, std::string> resolve_pelto_home(
    std::optional<std::string_view> pelto_home_env, std::optional<std::string_view> home_env,
    const std::function<std::optional<std::string>()>& user_database) {
  if (pelto_home_env && json::validate_utf8(*pelto_home_env)) {
    return std::filesystem::path(*pelto_home_env);
  }
  std::optional<std::string> user_home;
  if (home_env && !home_env->empty()) {
    user_home = std::string(*home_env);
  } else {
    // The lookup runs only when HOME is unset or empty, so a usable HOME spares it.
    user_home = user_database();
  }
  if (!user_home || user_home->empty())
    return std::unexpected(std::string(texts::kNoConfigDirectory));
  return std::filesystem::path(*user_home) / "Library" / "Application Support" / "Pelto";
}

std::optional<std::string> user_database_home() {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer is too small for the entry. From 16384 bytes it doubles up to
    // 1048576; ERANGE at that size falls through to the failure below, which ends the loop.
    if (rc == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
      return std::nullopt;
    }
    // pw_dir points into `buffer`, so the text is copied before the buffer goes away.
    return std::string(found->pw_dir);
  }
}

std::expected<std::filesystem::path, std::string> pelto_home() {
  auto env = [](const char* name) -> std::optional<std::string_view> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
  };
  return resolve_pelto_home(env("PELTO_HOME"), env("HOME"), &user_database_home);
}

std::filesystem::path daemon_socket_path(const std::filesystem::path& home) {
  return home / "run" / "peltod.sock";
}

}  // namespace pelto::ipc
