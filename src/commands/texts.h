#pragma once

// Every error text of the command layer, in one place.

#include <string>
#include <string_view>

namespace pelto::commands::texts {

// A data command whose reply carries another payload than the one it asks for.
inline constexpr std::string_view kUnexpectedResponse = "unexpected response";

// "Command <name> not found": the shell's answer for a name not in the table.
std::string command_not_found(std::string_view command);

// "command <command> missing required key <key>"
std::string missing_key(std::string_view command, std::string_view key);

// "command <command> expected a value for key <key> but the IPC call used a bytes payload"
std::string bytes_payload(std::string_view command, std::string_view key);

// "invalid args `<key>` for command `<command>`: <detail>"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// A command body that threw: the call is still answered, with this text.
std::string command_failed(std::string_view command, std::string_view what);

// A call whose task was dropped before it answered (the runtime shut down).
std::string command_dropped(std::string_view command);

// A database command naming a connection the registry does not hold.
std::string unknown_connection(std::string_view key);

}  // namespace pelto::commands::texts
