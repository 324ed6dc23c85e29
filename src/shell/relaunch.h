// Starting the application afresh in the same process (after an update).
#pragma once

#include <string>

namespace pelto::shell {

// Remembers the executable and the arguments to start again with, and reaps
// whatever children a previous image of this process left behind. Call once,
// first thing at start-up.
void prepare_relaunch(int argc, char** argv);

// The executable's path as resolved at start: where an update is installed.
const std::string& running_executable();

// Replaces the process with a fresh start of the executable; returns the
// error text only when that failed.
std::string restart_application();

}  // namespace pelto::shell
