/*
 * Runs the database commands as coroutines that hand their blocking work to the runtime's pool and
 * turn the result into an Outcome. run_database_job serves the commands with bound arguments.
 * DbConnections::run asks the daemon for the sites first and queues its job only when that reply
 * has the expected kind.
 */
#include "commands/database_rows.h"

#include <vector>

#include "commands/context.h"
#include "commands/texts.h"
#include "ipc/daemon_call.h"
#include "ipc/request.h"
#include "ipc/response.h"

namespace pelto::commands {

asio::awaitable<Outcome> run_database_job(Context& ctx, Converted<DatabaseJob> job) {
  if (!job) co_return Outcome{false, std::move(job.error())};
  // Named, not a temporary of the co_await expression: g++ 12 would destroy
  // such a temporary twice.
  auto bound = [&registry = ctx.connections(), job = std::move(*job)] { return job(registry); };
  auto result = co_await ctx.runtime().run_blocking(std::move(bound));
  // Two layers of failure: the outer one means the pool gave no result for the job, the inner one
  // is the command's own error text.
  if (!result) co_return Outcome{false, std::move(result.error())};
  if (!*result) co_return Outcome{false, std::move(result->error())};
  co_return Outcome{true, std::move(**result)};
}

asio::awaitable<Outcome> DbConnections::run(Context& ctx) {
  ipc::Request request(ipc::cmd::ListSites{});
  auto reply = co_await ipc::daemon_call(std::move(request));
  if (!reply) co_return Outcome{false, std::move(reply.error())};
  const auto* sites = reply->get_if<ipc::ResponseDataVariant::kSites>();
  if (sites == nullptr) co_return Outcome{false, std::string(texts::kUnexpectedResponse)};
  // `sites` points into `reply`; the job gets its own list with just the two fields the registry
  // reads.
  std::vector<SiteEntry> entries;
  entries.reserve(sites->size());
  for (const auto& site : *sites) entries.push_back(SiteEntry{site.name, site.path});
  auto job = [&registry = ctx.connections(), entries = std::move(entries)] {
    return db_connections(registry, entries);
  };
  auto infos = co_await ctx.runtime().run_blocking(std::move(job));
  if (!infos) co_return Outcome{false, std::move(infos.error())};
  co_return Outcome{true, std::move(*infos)};
}

}  // namespace pelto::commands
