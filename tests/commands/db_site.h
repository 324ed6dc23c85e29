#pragma once

// One site whose `.env` names a test server the way a project would, and the
// connection registry the database commands look it up in.

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "commands/database_commands.h"
#include "zuvdb/config.h"
#include "zuvdb/test_support.h"

namespace pelto::commands {

class Site {
 public:
  Site(const std::string& connection, const zuvdb::ConnectionConfig& c) {
    const auto path = dir_.path() / "shop";
    std::filesystem::create_directories(path);
    std::ofstream(path / ".env") << "APP_NAME=shop\nDB_CONNECTION=" << connection
                                 << "\nDB_HOST=" << c.host << "\nDB_PORT=" << c.port
                                 << "\nDB_DATABASE=" << c.database << "\nDB_USERNAME=" << c.user
                                 << "\nDB_PASSWORD=\"" << c.password << "\"\n";
    infos_ = nlohmann::json::parse(db_connections(registry_, {{"shop", path.string()}}));
  }
  const ConnectionRegistry& registry() const { return registry_; }
  const nlohmann::json& infos() const { return infos_; }

  nlohmann::json ok(const DbResult& result) const {
    if (!result) throw std::runtime_error(result.error());
    return nlohmann::json::parse(*result);
  }

 private:
  testing_support::TempDir dir_;
  ConnectionRegistry registry_;
  nlohmann::json infos_;
};

}  // namespace pelto::commands
