#pragma once

// The database browser's commands as rows: each runs its body, a synchronous
// function of database_commands.h, as one job on the blocking pool, with the
// context's connection registry. db_connections first asks the daemon for
// the sites.

#include <string>
#include <utility>

#include "commands/database_commands.h"
#include "commands/row.h"

namespace pelto::commands {

template <auto Body>
struct DatabaseCommand {
  template <class... Values>
  static asio::awaitable<Outcome> run(Context& ctx, Values... values) {
    // Named, not a temporary of the co_await expression: g++ 12 would destroy
    // such a temporary twice.
    auto job = [&registry = ctx.connections(), ... values = std::move(values)] {
      return Body(registry, values...);
    };
    auto result = co_await ctx.runtime().run_blocking(std::move(job));
    if (!result) co_return Outcome{false, std::move(result.error())};
    if (!*result) co_return Outcome{false, std::move(result->error())};
    co_return Outcome{true, std::move(**result)};
  }
};

template <class ArgList, auto Body>
constexpr CommandRow database(std::string_view name) {
  return task<ArgList, DatabaseCommand<Body>>(name);
}

struct DbConnections {
  static asio::awaitable<Outcome> run(Context& ctx);
};

}  // namespace pelto::commands
