#pragma once

// The connection registry: one entry per site whose `.env` declares a
// database, keyed by the site's name. Held in memory only and rebuilt whole
// by db_connections.

#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/config.h"

namespace pelto::commands {

// What the registry reads of a site of the daemon's list.
struct SiteEntry {
  std::string name;  // the connection key
  std::string path;  // the project folder holding `.env`
};

// One entry as the page sees it.
struct ConnectionInfo {
  std::string key;
  std::string label;  // the database, or the site's name when that is empty
  std::string engine;
  std::string database;
  std::string environment;  // "Local", "Staging", "Production"
  bool is_prod = false;

  bool operator==(const ConnectionInfo&) const = default;
};

ConnectionInfo make_connection_info(std::string_view key, const zuvdb::ConnectionConfig& config);

// [{"key":…,"label":…,"engine":…,"database":…,"environment":…,"is_prod":…},…]
std::string to_json(const std::vector<ConnectionInfo>& infos);

class ConnectionRegistry {
 public:
  // Empties the registry and fills it from the sites' `.env` files, in the
  // list's order; a later site of the same name replaces the earlier entry,
  // while both stay in the returned list. The files are read without the
  // lock; the entries are then replaced in one step, so a lookup sees either
  // the old entries or the new ones and never waits on a file.
  std::vector<ConnectionInfo> rebuild(const std::vector<SiteEntry>& sites);

  // A copy of the settings under `key`, or "unknown connection <key>".
  std::expected<zuvdb::ConnectionConfig, std::string> connection_by_key(std::string_view key) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, zuvdb::ConnectionConfig, std::less<>> entries_;
};

}  // namespace pelto::commands
