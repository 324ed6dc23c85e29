/*
 * Builds the error texts of the command layer. Each public function hands fixed fragments and its
 * arguments to join, which copies them into a new string; arguments go in verbatim, with no
 * escaping.
 */
#include "commands/texts.h"

namespace pelto::commands::texts {

namespace {

// The views are only read during the call, so the result doesn't depend on the arguments'
// lifetime.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

}  // namespace

std::string command_not_found(std::string_view command) {
  return join({"Command ", command, " not found"});
}

std::string missing_key(std::string_view command, std::string_view key) {
  return join({"command ", command, " missing required key ", key});
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return join({"command ", command, " expected a value for key ", key,
               " but the IPC call used a bytes payload"});
}

// Key comes before command here, the reverse of missing_key and bytes_payload; both are string
// views, so swapped arguments would still compile.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return join({"invalid args `", key, "` for command `", command, "`: ", detail});
}

std::string command_failed(std::string_view command, std::string_view what) {
  return join({"command ", command, " failed: ", what});
}

std::string command_dropped(std::string_view command) {
  return join({"command ", command, " was cancelled before it answered"});
}

std::string unknown_connection(std::string_view key) {
  return join({"unknown connection ", key});
}

}  // namespace pelto::commands::texts
