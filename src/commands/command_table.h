#pragma once

// The table of every command the page may call.

#include <span>
#include <string_view>

#include "commands/row.h"

namespace pelto::commands {

std::span<const CommandRow> command_table();

// The row named exactly `name`, or null.
const CommandRow* find_command(std::string_view name);

}  // namespace pelto::commands
