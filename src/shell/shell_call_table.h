// The table of the shell's own calls, named plugin:<facility>|<command>: for
// each its name, how its arguments are read and what runs it. Nothing else in
// the shell knows the names. Light on purpose: the runners, which need the
// window, are in shell_call_table.cc.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/app.h"

namespace pelto::shell {

struct AppState;

struct ShellCallRow {
  std::string_view name;
  // Reads the arguments and runs the call, or answers with the reading's
  // error text. On the main thread.
  void (*call)(AppState& state, std::string_view name, const nlohmann::json& args, Reply reply);
};

// True for every name of the shell's own form, whether or not the page may
// make the call: such a name never reaches the command handler.
bool is_shell_call(std::string_view cmd);

// The row named exactly `cmd`, or null.
const ShellCallRow* find_shell_call(std::string_view cmd);

}  // namespace pelto::shell
