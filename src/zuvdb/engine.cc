/*
 * Translates between Engine values and their names. Several spellings parse to one engine, but
 * each engine is written back under a single name that is itself in the table: "pgsql" reads as
 * Postgres and comes out as "postgres", which parses again.
 */
#include "zuvdb/engine.h"

#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

struct Spelling {
  std::string_view name;
  Engine engine;
};

constexpr std::array<Spelling, 7> kSpellings = {{
    {"mysql", Engine::Mysql},
    {"sqlite", Engine::Sqlite},
    {"pgsql", Engine::Postgres},
    {"postgres", Engine::Postgres},
    {"postgresql", Engine::Postgres},
    {"clickhouse", Engine::ClickHouse},
    {"ch", Engine::ClickHouse},
}};

}  // namespace

std::string_view engine_name(Engine engine) {
  switch (engine) {
    case Engine::Mysql:
      return "mysql";
    case Engine::Sqlite:
      return "sqlite";
    case Engine::Postgres:
      return "postgres";
    case Engine::ClickHouse:
      return "clickhouse";
  }
  return "mysql";
}

// No case folding or trimming: "MySQL" fails.
Result<Engine> parse_engine_name(std::string_view name) {
  for (const auto& s : kSpellings) {
    if (s.name == name) return s.engine;
  }
  return fail(texts::unsupported_engine(name));
}

}  // namespace pelto::zuvdb
