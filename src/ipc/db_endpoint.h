#pragma once

// One database endpoint of a conversion: written with all seven members.

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json/writer.h"

namespace pelto::ipc {

struct DbConnSpec {
  std::string kind;
  std::string host;
  std::uint16_t port = 0;
  std::string user;
  std::string password;
  std::string database;
  std::string path;  // a file, for file-based engines

  // Writes `"member":{"kind":…,…,"path":…}`.
  void serialize(json::Writer& w, std::string_view member) const;

  // Reads a page argument: an object (members by name, `kind` required, the
  // others default to "" and 0) or an array of up to seven members in order.
  // The error is the bare message (no position); where several members are
  // wrong, the first in byte order of member names is reported.
  static std::expected<DbConnSpec, std::string> from_command_arg(const nlohmann::json& value);

  friend bool operator==(const DbConnSpec&, const DbConnSpec&) = default;
};

}  // namespace pelto::ipc
