// The GTK application: window, web view, tray and the page's bridge.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

#include "commands/outcome.h"
#include "shell/assets.h"

namespace pelto::shell {

// Answers one page call with the commands' own Outcome: ok with the result's
// compact JSON text, or not ok with the error text the page shows unchanged.
// May be called from any thread; the shell takes only the first answer.
using commands::Outcome;
using commands::Reply;

// Takes a call of the application's own commands. Returns false when `cmd` is
// not one of them: the shell then answers "Command <cmd> not found".
using CommandHandler = std::function<bool(std::string_view cmd, nlohmann::json args, Reply reply)>;

// The process entry. Recognises `--automation` (lets WebKitWebDriver drive the
// window; tests only). Returns the exit status: 0 after Quit, 101 when start-up
// fails.
int app_main(int argc, char** argv, const AssetTable& assets, CommandHandler handler);

}  // namespace pelto::shell
