#pragma once

// The four database engines. A connection's engine is parsed once, where
// its settings are read; everything after that goes by this value.

#include <array>
#include <string>
#include <string_view>

#include "zuvdb/result.h"

namespace pelto::zuvdb {

// In the order of EngineHandle's alternatives.
enum class Engine { Mysql, Sqlite, Postgres, ClickHouse };

inline constexpr std::array<Engine, 4> kEngines = {Engine::Mysql, Engine::Sqlite, Engine::Postgres,
                                                   Engine::ClickHouse};

// The name a connection entry shows and stores: "mysql", "sqlite",
// "postgres", "clickhouse".
std::string_view engine_name(Engine engine);

// An engine's name in connection settings, byte for byte: "mysql"; "sqlite";
// "pgsql", "postgres", "postgresql"; "clickhouse", "ch". Anything else fails
// with "Unsupported engine: {name}".
Result<Engine> parse_engine_name(std::string_view name);

}  // namespace pelto::zuvdb
