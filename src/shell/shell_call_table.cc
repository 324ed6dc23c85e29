/*
 * Maps the names of the shell's calls to the code that runs them. A caller looks up a row by name
 * and invokes its function pointer, which reads the JSON arguments into a typed request and passes
 * that to a runner. A reading error is answered at once and the runner is not entered. Otherwise
 * the runner owns the reply and either answers directly or hands it on to a dialog or the updater.
 */
#include "shell/shell_call_table.h"

#include <algorithm>
#include <array>
#include <expected>
#include <string>
#include <utility>

#include "shell/app_state.h"
#include "shell/dialogs.h"
#include "shell/relaunch.h"
#include "shell/shell_calls.h"
#include "shell/updater_calls.h"

namespace pelto::shell {
namespace {

// Gives calls without arguments a request type, so that they fit the same template as the others.
struct NoArguments {};

// Cannot fail: whatever the page sends along is ignored.
std::expected<NoArguments, std::string> no_arguments(std::string_view, const nlohmann::json&) {
  return NoArguments{};
}

void app_version(AppState& state, const NoArguments&, Reply reply) {
  // The reply carries JSON text, so dump() adds the quotes: 1.2 is sent as "1.2" with them.
  reply({true, nlohmann::json(std::string(state.context.version_text)).dump()});
}

void open_dialog(AppState& state, const OpenDialogRequest& request, Reply reply) {
  run_open_dialog(state.window, request, std::move(reply));
}

void message_dialog(AppState& state, const MessageDialogRequest& request, Reply reply) {
  run_message_dialog(state.window, request, std::move(reply));
}

void popup_theme(AppState&, const PopupTheme& theme, Reply reply) {
  set_popup_theme(theme);
  reply({true, "null"});
}

void process_restart(AppState&, const NoArguments&, Reply reply) {
  reply({false, restart_application()});  // returns only when the relaunch failed
}

void updater_check(AppState& state, const NoArguments&, Reply reply) {
  run_update_check(state, std::move(reply));
}

// Read(name, args) gives the request or the error text; Run(state, request,
// reply) answers the call.
template <auto Read, auto Run>
void read_and_run(AppState& state, std::string_view name, const nlohmann::json& args, Reply reply) {
  auto request = Read(name, args);
  // On this path `reply` is used here and the function returns, so a call is not answered twice.
  if (!request) {
    reply({false, std::move(request.error())});
    return;
  }
  Run(state, *request, std::move(reply));
}

// Each pair of functions makes its own instance of `read_and_run`, so a row needs just a plain
// function pointer and the table can be built at compile time.
template <auto Read, auto Run>
constexpr ShellCallRow row(std::string_view name) {
  return {name, &read_and_run<Read, Run>};
}

constexpr std::string_view kShellCallPrefix = "plugin:";

// A reader's result type must be what its runner takes; a mismatched pair does not compile.
constexpr auto kShellCalls = std::to_array<ShellCallRow>({
    row<no_arguments, app_version>("plugin:app|version"),
    row<read_open_dialog, open_dialog>("plugin:dialog|open"),
    row<read_message_dialog, message_dialog>("plugin:dialog|message"),
    row<no_arguments, process_restart>("plugin:process|restart"),
    row<read_popup_theme, popup_theme>("plugin:window|set_theme"),
    row<no_arguments, updater_check>("plugin:updater|check"),
    row<read_download_request, run_update_install>("plugin:updater|download_and_install"),
});

}  // namespace

// Wider than `find_shell_call`: "plugin:app|other" is true here but has no row there.
bool is_shell_call(std::string_view cmd) {
  return cmd.starts_with(kShellCallPrefix);
}

// The comparison is exact and case-sensitive. The pointer refers to the static table, so it stays
// valid and must not be freed.
const ShellCallRow* find_shell_call(std::string_view cmd) {
  const auto* row = std::find_if(kShellCalls.begin(), kShellCalls.end(),
                                 [cmd](const ShellCallRow& r) { return r.name == cmd; });
  return row != kShellCalls.end() ? row : nullptr;
}

}  // namespace pelto::shell
