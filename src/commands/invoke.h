#pragma once

// The one entry point of the page's named commands.
//
//   pelto::commands::Context ctx;            // starts the runtime
//   bool known = invoke_handler(ctx, "list_sites", nlohmann::json::object(),
//                               [](Outcome o) { /* o.ok ? o.text is JSON : o.text is the error */
//                               });
//   if (!known) /* answer texts::command_not_found(name) */;
//
// A registered name returns true and the reply is answered exactly once: at
// once for the synchronous commands (before invoke_handler returns), later
// from a worker thread for the commands that run as tasks. An unknown name
// returns false and the reply is not called.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "commands/outcome.h"

namespace pelto::commands {

class Context;  // commands/context.h

bool invoke_handler(Context& ctx, std::string_view cmd, nlohmann::json&& args, Reply reply);

// True when `cmd` is one of the registered names.
bool is_registered(std::string_view cmd);

}  // namespace pelto::commands
