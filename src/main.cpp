// pelto-gui: the control panel's window, tray and page.
#include <unistd.h>

#include <cstdio>

#include "commands/context.h"
#include "commands/invoke.h"
#include "shell/app.h"
#include "shell/embedded_assets.h"

int main(int argc, char** argv) {
  pelto::commands::Context commands;
  pelto::shell::CommandHandler handler = [&commands](std::string_view cmd, nlohmann::json args,
                                                     pelto::shell::Reply reply) {
    return pelto::commands::invoke_handler(
        commands, cmd, std::move(args),
        [reply = std::move(reply)](pelto::commands::Outcome outcome) {
          reply(outcome.ok, std::move(outcome.text));
        });
  };
  const int status = pelto::shell::app_main(argc, argv, pelto::shell::embedded_assets(), handler);
  // Command tasks may still run on the runtime's threads: end without tearing
  // them down (nothing is saved on the way out).
  std::fflush(nullptr);
  _exit(status);
}
