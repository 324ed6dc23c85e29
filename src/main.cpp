// pelto-gui: the control panel's window, tray and page.
#include <unistd.h>

#include <cstdio>

#include "shell/app.h"
#include "shell/embedded_assets.h"
#include "shell/messages.h"

int main(int argc, char** argv) {
  // The command layer is wired here; until it is, every name is unknown.
  pelto::shell::CommandHandler handler = [](std::string_view, nlohmann::json, pelto::shell::Reply) {
    return false;
  };
  const int status = pelto::shell::app_main(argc, argv, pelto::shell::embedded_assets(), handler);
  // Command tasks may still run on other threads: end without tearing them down.
  std::fflush(nullptr);
  _exit(status);
}
