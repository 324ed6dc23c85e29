/*
 * Keeps connection settings by site name and describes them for the page. rebuild reads each
 * site's environment file, makes a ConnectionInfo and a configuration from it, then swaps the
 * configurations in under the mutex. connection_by_key takes the same mutex and hands out copies,
 * so callers never hold a reference into the map.
 */
#include "commands/database_registry.h"

#include <utility>

#include "commands/env_file.h"
#include "commands/texts.h"
#include "json/writer.h"
#include "zuvdb/environment.h"

namespace pelto::commands {

ConnectionInfo make_connection_info(std::string_view key, const zuvdb::ConnectionConfig& config) {
  ConnectionInfo info;
  info.key = key;
  // With key "shop" and database "blog" the label is "blog"; with an empty database it is "shop".
  // SQLite settings from config_from_env take the second path, since only their file is set.
  info.label = config.database.empty() ? std::string(key) : config.database;
  info.engine = zuvdb::engine_name(config.engine);
  info.database = config.database;
  info.environment = zuvdb::environment_name(zuvdb::classify_environment(config));
  info.is_prod = zuvdb::is_production_connection(config);
  return info;
}

std::string to_json(const std::vector<ConnectionInfo>& infos) {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& i : infos) {
    w.begin_object()
        .key("key")
        .string(i.key)
        .key("label")
        .string(i.label)
        .key("engine")
        .string(i.engine)
        .key("database")
        .string(i.database)
        .key("environment")
        .string(i.environment)
        .key("is_prod")
        .boolean(i.is_prod)
        .end_object();
  }
  w.end_array();
  return out;
}

std::vector<ConnectionInfo> ConnectionRegistry::rebuild(const std::vector<SiteEntry>& sites) {
  // The files are read before the lock is taken: lookups never wait on a
  // project folder.
  std::vector<ConnectionInfo> infos;
  // Points at the names inside `sites`, which the caller keeps alive for the whole call.
  std::vector<std::pair<const std::string*, zuvdb::ConnectionConfig>> found;
  for (const auto& site : sites) {
    auto config = config_from_env(read_env_file(site.path), site.path);
    if (!config) continue;
    infos.push_back(make_connection_info(site.name, *config));
    // `config` is moved from here, so the info above must be made first.
    found.emplace_back(&site.name, std::move(*config));
  }
  std::lock_guard lock(mutex_);
  entries_.clear();
  for (auto& [name, config] : found) entries_.insert_or_assign(*name, std::move(config));
  return infos;
}

std::expected<zuvdb::ConnectionConfig, std::string> ConnectionRegistry::connection_by_key(
    std::string_view key) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::unexpected(texts::unknown_connection(key));
  // The copy is made before the lock is released.
  return it->second;
}

}  // namespace pelto::commands
