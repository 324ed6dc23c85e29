// Every text of the shell that a user or the page can see.
#pragma once

#include <string>
#include <string_view>

namespace pelto::shell::texts {

inline constexpr std::string_view kRunFailed = "error while running Pelto GUI: ";
// Followed by the status.
inline constexpr std::string_view kRunEndedWithStatus = "the application ended with status ";
inline constexpr std::string_view kThreadFailed = "unable to create thread with 8MiB stack: ";
inline constexpr std::string_view kContextFailed =
    "building the generated application context failed during creation";
inline constexpr std::string_view kNoDisplay = "cannot open display";
inline constexpr std::string_view kTraySetupFailed = "failed to set up the tray: ";

inline constexpr std::string_view kTooltip = "Pelto";
inline constexpr std::string_view kOpenItem = "Open Pelto";
inline constexpr std::string_view kQuitItem = "Quit Pelto";

// The page's calls.
inline std::string command_not_allowed(std::string_view cmd) {
  return "Command " + std::string(cmd) + " not allowed";
}
inline std::string invalid_call(std::string_view why) {
  return "invalid call: " + std::string(why);
}
// Why a message is not a call.
inline constexpr std::string_view kMessageNotString = "the message is not a string";
inline constexpr std::string_view kMessageHoldsNul = "the message holds a NUL byte";
inline constexpr std::string_view kMessageNotJson = "the message is not JSON";
inline constexpr std::string_view kMessageNotObject = "the message is not an object";
inline constexpr std::string_view kMessageWithoutCmd = "`cmd` is missing or not a string";
// What the shell's own calls expect where a value of the wrong kind is found.
inline constexpr std::string_view kExpectedDialogOptions = "an object";
inline constexpr std::string_view kExpectedChannel = "a channel";
// An offered update whose record the page could not read.
inline std::string offer_not_readable(std::string_view why) {
  return "the update offer could not be handed to the page: " + std::string(why);
}
inline constexpr std::string_view kReplyHoldsNul = "it holds a NUL byte";
inline std::string unknown_variant(std::string_view text) {
  return "unknown variant `" + std::string(text) + "`";
}
inline constexpr std::string_view kRefusedSender = "calls are accepted only from the Pelto page";
inline constexpr std::string_view kRestartFailed = "could not restart Pelto: ";
inline constexpr std::string_view kNoAnswer = "the command ended without an answer";

}  // namespace pelto::shell::texts
