#pragma once

// The command bodies that work without the daemon or talk to it directly:
// the daemon's lifecycle, the PHP build list, site activity and the opener.
// Each is a Body for the row templates of row.h.

#include <string>
#include <vector>

#include "commands/row.h"

namespace pelto::commands {

struct DaemonRunning {
  static asio::awaitable<Outcome> run(Context& ctx);
};

struct StartDaemon {
  static asio::awaitable<Outcome> run(Context& ctx);
};

struct RestartDaemon {
  static asio::awaitable<Outcome> run(Context& ctx);
};

// Probes every PHP build: one job on the blocking pool.
struct PhpList {
  static asio::awaitable<Outcome> run(Context& ctx);
};

// Scans the folders' git metadata: one job on the blocking pool.
struct SiteActivity {
  static asio::awaitable<Outcome> run(Context& ctx, std::vector<std::string> paths);
};

struct OpenUrl {
  static Outcome run(Context& ctx, std::string url);
};

struct OpenPath {
  static Outcome run(Context& ctx, std::string path);
};

}  // namespace pelto::commands
