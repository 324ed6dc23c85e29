#pragma once

// The database commands' own error texts.

#include <string>
#include <string_view>

namespace pelto::commands::database_errors {

inline std::string unknown_connection(std::string_view key) {
  return "unknown connection " + std::string(key);
}

}  // namespace pelto::commands::database_errors
