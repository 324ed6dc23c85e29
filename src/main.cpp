// pelto-gui: the control panel's window, tray and page.
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "commands/context.h"
#include "commands/invoke.h"
#include "shell/app.h"
#include "shell/embedded_assets.h"

int main(int argc, char** argv) {
  pelto::commands::Context commands;
  const pelto::shell::CommandHandler handler =
      std::bind_front(pelto::commands::invoke_handler, std::ref(commands));
  const int status = pelto::shell::app_main(argc, argv, pelto::shell::embedded_assets(), handler);
  // Command tasks may still run on the runtime's threads: end without tearing
  // them down (nothing is saved on the way out).
  std::fflush(nullptr);
  _exit(status);
}
