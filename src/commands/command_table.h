#pragma once

// The table of every command the page may call. Light on purpose: the rows'
// type is declared in commands/row.h.

#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>

#include "commands/outcome.h"

namespace pelto::commands {

class Context;
struct CommandRow;

std::span<const CommandRow> command_table();

// The row named exactly `name`, or null.
const CommandRow* find_command(std::string_view name);

// Runs one row's command for a call: a task row is spawned on the runtime, a
// synchronous row runs before this returns. `reply` is answered exactly once,
// also when the command throws or its task is dropped unfinished.
void start_command(Context& ctx, const CommandRow& row, nlohmann::json&& args, Reply reply);

}  // namespace pelto::commands
