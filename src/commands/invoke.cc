/*
 * Looks a name up in the command table and starts a known one; an unknown name returns before args
 * or reply is moved.
 */
#include "commands/invoke.h"

#include <utility>

#include "commands/command_table.h"

namespace pelto::commands {

bool is_registered(std::string_view cmd) {
  return find_command(cmd) != nullptr;
}

bool invoke_handler(Context& ctx, std::string_view cmd, nlohmann::json&& args, Reply reply) {
  const CommandRow* row = find_command(cmd);
  if (row == nullptr) return false;
  start_command(ctx, *row, std::move(args), std::move(reply));
  return true;
}

}  // namespace pelto::commands
