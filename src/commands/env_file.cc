/*
 * Turns a site's environment file into database settings. read_env_file loads the text and
 * parse_env_text splits it into a map; config_from_env then picks the engine from DB_CONNECTION
 * and fills in the rest, with defaults for absent keys. Unreadable files and unknown engines are
 * not errors: they end as an empty map or no settings, and the registry skips the site.
 */
#include "commands/env_file.h"

#include <array>
#include <cstdint>
#include <vector>

#include "json/utf8.h"
#include "os/decimal.h"
#include "os/file_read.h"
#include "os/path.h"
#include "zuvdb/text.h"

namespace pelto::commands {
namespace {

struct EngineName {
  std::string_view spelling;  // DB_CONNECTION, lower-cased
  zuvdb::Engine engine;
  std::uint16_t default_port;
};

// Several spellings share one engine: "mariadb" is handled as Mysql, and three names lead to
// Postgres. SQLite's port 0 is never used, as config_from_env returns for it before reading a
// port.
constexpr std::array<EngineName, 7> kEngines = {{
    {"mysql", zuvdb::Engine::Mysql, 3306},
    {"mariadb", zuvdb::Engine::Mysql, 3306},
    {"pgsql", zuvdb::Engine::Postgres, 5432},
    {"postgres", zuvdb::Engine::Postgres, 5432},
    {"postgresql", zuvdb::Engine::Postgres, 5432},
    {"clickhouse", zuvdb::Engine::ClickHouse, 8123},
    {"sqlite", zuvdb::Engine::Sqlite, 0},
}};

constexpr std::string_view kDefaultClickhouseUser = "default";
constexpr std::string_view kDefaultSqliteFile = "database/database.sqlite";
constexpr std::string_view kDefaultHost = "127.0.0.1";

// Lower-cases as Unicode does for the texts that can match an engine name:
// the only non-ASCII character whose lower case is ASCII is the Kelvin sign.
std::string lower_engine_name(std::string_view text) {
  std::string lowered = zuvdb::ascii_lower(text);
  constexpr std::string_view kKelvin = "\xE2\x84\xAA";
  // Three bytes shrink to one, and the search resumes just after the inserted "k".
  for (std::size_t at = lowered.find(kKelvin); at != std::string::npos;
       at = lowered.find(kKelvin, at + 1)) {
    lowered.replace(at, kKelvin.size(), "k");
  }
  return lowered;
}

const std::string* find(const EnvMap& env, const std::string& key) {
  const auto it = env.find(key);
  return it == env.end() ? nullptr : &it->second;
}

}  // namespace

EnvMap parse_env_text(std::string_view text) {
  EnvMap env;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // On a last line without '\n', `end` is npos: substr then takes all that is left, and the next
    // statement empties `text`, which ends the loop.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = json::trim_whitespace(line);
    if (line.empty() || line.front() == '#') continue;
    // Split at the first '=', so A=b=c gives key A and value b=c. A line without '=' is skipped.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = json::trim_whitespace(line.substr(0, eq));
    std::string_view value = json::trim_whitespace(line.substr(eq + 1));
    // The size check keeps a lone quote as a value: without it, the same character would count as
    // both opening and closing quote. "a b" in quotes becomes a b, while "a' stays whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    env[std::string(key)] = std::string(value);
  }
  return env;
}

EnvMap read_env_file(std::string_view site_path) {
  const auto text = os::read_regular_file(os::join_path(site_path, ".env"));
  if (!text || !json::is_valid_utf8(*text)) return {};
  return parse_env_text(*text);
}

std::string folder_name(std::string_view path) {
  std::string_view last;
  // Walks the parts and remembers the last real one: "/srv/shop/./" yields "", "srv", "shop", "."
  // and "", so the result is "shop".
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (!part.empty() && part != ".") last = part;
  }
  // The name of a parent folder can't be told from the text alone.
  if (last == "..") return {};
  return std::string(last);
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  return os::parse_decimal<std::uint16_t>(text);
}

std::optional<zuvdb::ConnectionConfig> config_from_env(const EnvMap& env,
                                                       std::string_view site_path) {
  const std::string* connection = find(env, "DB_CONNECTION");
  if (connection == nullptr) return std::nullopt;
  const std::string lowered = lower_engine_name(*connection);
  const EngineName* engine = nullptr;
  for (const auto& candidate : kEngines) {
    if (candidate.spelling == lowered) engine = &candidate;
  }
  if (engine == nullptr) return std::nullopt;

  zuvdb::ConnectionConfig config;
  config.engine = engine->engine;
  // Taken from the folder, whereas the registry's key is the site's own name.
  config.name = folder_name(site_path);
  const std::string* database = find(env, "DB_DATABASE");
  if (config.engine == zuvdb::Engine::Sqlite) {
    // An absent or empty DB_DATABASE means the default file within the site. A path starting with
    // '/' is used as given; other paths are taken relative to the site's folder, not to the
    // process's working directory.
    if (database == nullptr || database->empty()) {
      config.file = os::join_path(site_path, kDefaultSqliteFile);
    } else if (database->starts_with('/')) {
      config.file = *database;
    } else {
      config.file = os::join_path(site_path, *database);
    }
    return config;
  }
  const std::string* host = find(env, "DB_HOST");
  config.host = host != nullptr ? *host : std::string(kDefaultHost);
  const std::string* port = find(env, "DB_PORT");
  // An absent port and an unreadable one both fall back to the engine's: for mysql, "3307" gives
  // 3307, while "abc" or "70000" gives 3306.
  config.port = (port != nullptr ? parse_port(*port) : std::nullopt).value_or(engine->default_port);
  config.database = database != nullptr ? *database : "";
  const std::string* user = find(env, "DB_USERNAME");
  // A DB_USERNAME that is present but empty stays empty; the default applies only when the key is
  // absent, and only for ClickHouse.
  if (user != nullptr) {
    config.user = *user;
  } else if (config.engine == zuvdb::Engine::ClickHouse) {
    config.user = kDefaultClickhouseUser;
  }
  const std::string* password = find(env, "DB_PASSWORD");
  config.password = password != nullptr ? *password : "";
  return config;
}

}  // namespace pelto::commands
