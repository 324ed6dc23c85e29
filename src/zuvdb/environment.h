#pragma once

// How dangerous the database behind a connection looks, judged from its
// settings alone.

#include <string_view>

#include "zuvdb/config.h"

namespace pelto::zuvdb {

enum class Environment { Local, Staging, Production };

// "Local", "Staging", "Production".
std::string_view environment_name(Environment environment);

bool is_production_like(std::string_view text);
bool is_staging_like(std::string_view text);
bool is_local_host(std::string_view host);

Environment classify_environment(const ConnectionConfig& config);

// True for every server host that is not exactly a local name, and for any
// connection whose names look like production.
bool is_production_connection(const ConnectionConfig& config);
inline bool is_prod(const ConnectionConfig& config) {
  return is_production_connection(config);
}

}  // namespace pelto::zuvdb
