#pragma once

// Every text of this module that a user can see, word for word.

#include <string_view>

namespace pelto::ipc::text {

// Reading a DbConnSpec from a command argument.
inline constexpr std::string_view kDbConnSpec = "struct DbConnSpec";
inline constexpr std::string_view kDbConnSpecLength = "struct DbConnSpec with 7 elements";
inline constexpr std::string_view kFewerElements = "fewer elements in array";
inline constexpr std::string_view kByteArray = "byte array";

// The product home directory.
inline constexpr std::string_view kNoConfigDirectory =
    "could not determine a config directory for the current platform";

// IpcError and its causes.
inline constexpr std::string_view kIoPrefix = "io: ";
inline constexpr std::string_view kJsonPrefix = "json: ";
inline constexpr std::string_view kClosed = "connection closed before a full message was received";
inline constexpr std::string_view kPathTooLong = "path must be shorter than SUN_LEN";
inline constexpr std::string_view kWriteZero = "write zero";
// Followed by the peer's user id and ")".
inline constexpr std::string_view kForeignPeer = "daemon socket is owned by another user (uid ";

// daemon_call and daemon_action.
inline constexpr std::string_view kDaemonUnreachable = "daemon unreachable: ";
inline constexpr std::string_view kEmptyDaemonResponse = "empty daemon response";
inline constexpr std::string_view kUnknownDaemonError = "unknown daemon error";
inline constexpr std::string_view kActionOk = "ok";

}  // namespace pelto::ipc::text
