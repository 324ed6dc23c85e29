#pragma once

// Every text of this module that a user can see, word for word.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pelto::ipc::texts {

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

// "too many calls waiting for the daemon (at most {limit})"
std::string too_many_waiting_calls(std::size_t limit);
// "reply line longer than {limit} bytes"
std::string reply_line_too_long(std::size_t limit);

// daemon_call and daemon_action.
inline constexpr std::string_view kDaemonUnreachable = "daemon unreachable: ";
inline constexpr std::string_view kEmptyDaemonResponse = "empty daemon response";
inline constexpr std::string_view kUnknownDaemonError = "unknown daemon error";
inline constexpr std::string_view kActionOk = "ok";

// The decoding messages of the reply vocabulary that the JSON reader does not
// produce itself.
inline constexpr std::string_view kUnitVariantForStruct =
    "invalid type: unit variant, expected struct variant";
inline constexpr std::string_view kUnitVariantForNewtype =
    "invalid type: unit variant, expected newtype variant";

// What the enumeration readers expect, as named in "invalid type: …, expected {}".
inline constexpr std::string_view kExpectedPathString = "path string";
inline constexpr std::string_view kExpectedStringOrMap = "string or map";
inline constexpr std::string_view kExpectedUnit = "unit";
inline constexpr std::string_view kExpectedSingleKeyMap = "map with a single key";
inline constexpr std::string_view kExpectedPair = "a tuple of size 2";

// "unknown variant `{text}`, expected `a`" / "… expected `a` or `b`" /
// "… expected one of `a`, `b`, `c`"
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names);

// "struct {name}"
std::string struct_description(std::string_view name);
// "struct variant ResponseData::{name}"
std::string struct_variant_description(std::string_view name);
// "{description} with {count} elements" ("element" for one)
std::string with_elements(std::string_view description, std::size_t count);

}  // namespace pelto::ipc::texts
