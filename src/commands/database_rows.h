#pragma once

// The database browser's commands as rows: each runs its body, a synchronous
// function of database_commands.h, as one job on the blocking pool, with the
// context's connection registry. db_connections first asks the daemon for
// the sites.

#include <functional>
#include <string>
#include <utility>

#include "commands/database_commands.h"
#include "commands/row.h"

namespace pelto::commands {

// A database command with its arguments bound: runs on the blocking pool.
using DatabaseJob = std::function<DbResult(const ConnectionRegistry&)>;

// The task of every database row: runs `job` (or fails with the text of the
// argument that could not be read) as one job on the blocking pool.
asio::awaitable<Outcome> run_database_job(Context& ctx, Converted<DatabaseJob> job);

template <class ArgList, auto Body>
asio::awaitable<Outcome> run_database(Context& ctx, std::string_view command,
                                      const nlohmann::json& args) {
  auto values = ArgList::read(command, args);
  if (!values) return run_database_job(ctx, std::unexpected(std::move(values.error())));
  DatabaseJob job = [values = std::move(*values)](const ConnectionRegistry& registry) {
    return std::apply([&](const auto&... v) { return Body(registry, v...); }, values);
  };
  return run_database_job(ctx, std::move(job));
}

template <class ArgList, auto Body>
constexpr CommandRow database(std::string_view name) {
  return {name, RunsAs::kTask, &run_database<ArgList, Body>, nullptr};
}

struct DbConnections {
  static asio::awaitable<Outcome> run(Context& ctx);
};

}  // namespace pelto::commands
