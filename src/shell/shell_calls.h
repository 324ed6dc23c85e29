// The arguments of the shell's own calls (shell_call_table.h).
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pelto::shell {

struct OpenDialogRequest {
  bool directory = false;
  bool multiple = false;
  std::string title;
};

enum class MessageKind { kInfo, kWarning, kError };
enum class MessageButtons { kOk, kOkCancel, kYesNo };

struct MessageDialogRequest {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::kInfo;
  MessageButtons buttons = MessageButtons::kOk;
};

// Argument `options`: {directory, multiple, title}, each optional.
std::expected<OpenDialogRequest, std::string> read_open_dialog(std::string_view cmd,
                                                               const nlohmann::json& args);
// Arguments `message` (text), `title`, `kind` ("info", "warning", "error") and
// `buttons` ("Ok", "OkCancel", "YesNo"), the last three optional.
std::expected<MessageDialogRequest, std::string> read_message_dialog(std::string_view cmd,
                                                                     const nlohmann::json& args);

// The theme GTK draws the window's own popups in (a select's list, the
// native dialogs): the page's while the user has chosen one, else the
// desktop's.
enum class PopupTheme { kDesktop, kLight, kDark };

// Argument `theme`: "light", "dark", or null to follow the desktop.
std::expected<PopupTheme, std::string> read_popup_theme(std::string_view cmd,
                                                        const nlohmann::json& args);

// The answer of a message dialog: the label of the chosen button ("Ok",
// "Cancel", "Yes", "No"); closing the dialog counts as the negative button.
std::string_view message_answer(MessageButtons buttons, bool affirmative);

}  // namespace pelto::shell
