// Runs one db_query the way the command does (registry from a site's .env,
// connect, run with the 500-row cap, write the page's JSON) and prints the
// JSON. `--repeat N` runs it N times and prints only the last result.
//
//   db_query_driver SITE_DIR SQL [--repeat N]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "commands/database_commands.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s SITE_DIR SQL [--repeat N]\n", argv[0]);
    return 2;
  }
  const int repeat = argc == 5 ? std::atoi(argv[4]) : 1;
  pelto::commands::ConnectionRegistry registry;
  pelto::commands::db_connections(registry, {{"bench", argv[1]}});
  pelto::commands::DbResult result;
  for (int i = 0; i < repeat; ++i) result = pelto::commands::db_query(registry, "bench", argv[2]);
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().c_str());
    return 1;
  }
  std::fwrite(result->data(), 1, result->size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
