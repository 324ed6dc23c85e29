/*
 * Turns the JSON arguments of the shell's calls into typed requests, and a dialog's outcome back
 * into a label. The request structs start with their defaults and the readers overwrite what the
 * page supplied, so absent and null members need no handling of their own. Reading stops at the
 * first bad argument and returns its error text, which names the argument and the call.
 */
#include "shell/shell_calls.h"

#include <utility>

#include "commands/args.h"
#include "commands/texts.h"
#include "shell/texts.h"

namespace pelto::shell {
namespace {

using Json = nlohmann::json;
using commands::read_arg;

// Reads an optional member into `out`; absent and null leave it unchanged.
template <class Type, class T>
std::expected<void, std::string> read_optional(std::string_view cmd, const Json& obj,
                                               std::string_view key, T& out) {
  // Two layers: the outer one holds an error for a value of the wrong type, the inner one is empty
  // when the member is absent or null. Just a value present in both is moved into `out`.
  auto value = read_arg<Type>(cmd, obj, key);
  if (!value) return std::unexpected(std::move(value.error()));
  if (*value) out = std::move(**value);
  return {};
}

}  // namespace

// Arguments that are not an object, or `options` absent or null, give a request with all defaults.
// Any other non-object, such as `options: []`, is an error, so a malformed call does not open a
// default dialog.
std::expected<OpenDialogRequest, std::string> read_open_dialog(std::string_view cmd,
                                                               const Json& args) {
  OpenDialogRequest req;
  if (!args.is_object()) return req;
  const Json* options = commands::find_arg(args, "options");
  if (options == nullptr || options->is_null()) return req;
  if (!options->is_object()) {
    return std::unexpected(commands::texts::invalid_args(
        "options", cmd, ipc::invalid_type(*options, texts::kExpectedDialogOptions)));
  }
  // Members are read in a fixed order, so with both `directory` and `title` wrong the error is
  // about `directory`.
  if (auto r = read_optional<commands::OptionalBool>(cmd, *options, "directory", req.directory); !r)
    return std::unexpected(r.error());
  if (auto r = read_optional<commands::OptionalBool>(cmd, *options, "multiple", req.multiple); !r)
    return std::unexpected(r.error());
  if (auto r = read_optional<commands::OptionalText>(cmd, *options, "title", req.title); !r)
    return std::unexpected(r.error());
  return req;
}

std::expected<PopupTheme, std::string> read_popup_theme(std::string_view cmd, const Json& args) {
  auto theme = read_arg<commands::OptionalText>(cmd, args, "theme");
  if (!theme) return std::unexpected(std::move(theme.error()));
  // Absent and null both mean the desktop's theme; an empty string is a value and ends in the
  // error below.
  if (!*theme) return PopupTheme::kDesktop;
  if (**theme == "light") return PopupTheme::kLight;
  if (**theme == "dark") return PopupTheme::kDark;
  return std::unexpected(
      commands::texts::invalid_args("theme", cmd, texts::unknown_variant(**theme)));
}

// `message` is the one required argument and is read first, so its error wins over those of the
// others.
std::expected<MessageDialogRequest, std::string> read_message_dialog(std::string_view cmd,
                                                                     const Json& args) {
  MessageDialogRequest req;
  auto message = read_arg<commands::Text>(cmd, args, "message");
  if (!message) return std::unexpected(std::move(message.error()));
  req.message = std::move(*message);
  if (auto r = read_optional<commands::OptionalText>(cmd, args, "title", req.title); !r)
    return std::unexpected(r.error());

  // The default goes through the same comparison as a supplied value: without `kind` the string
  // stays "info" and the first branch takes it.
  std::string kind = "info";
  if (auto r = read_optional<commands::OptionalText>(cmd, args, "kind", kind); !r)
    return std::unexpected(r.error());
  if (kind == "info") {
    req.kind = MessageKind::kInfo;
  } else if (kind == "warning") {
    req.kind = MessageKind::kWarning;
  } else if (kind == "error") {
    req.kind = MessageKind::kError;
  } else {
    return std::unexpected(
        commands::texts::invalid_args("kind", cmd, texts::unknown_variant(kind)));
  }

  // The match is case-sensitive: "OkCancel" is accepted, "okcancel" is refused as an unknown
  // variant.
  std::string buttons = "Ok";
  if (auto r = read_optional<commands::OptionalText>(cmd, args, "buttons", buttons); !r)
    return std::unexpected(r.error());
  if (buttons == "Ok") {
    req.buttons = MessageButtons::kOk;
  } else if (buttons == "OkCancel") {
    req.buttons = MessageButtons::kOkCancel;
  } else if (buttons == "YesNo") {
    req.buttons = MessageButtons::kYesNo;
  } else {
    return std::unexpected(
        commands::texts::invalid_args("buttons", cmd, texts::unknown_variant(buttons)));
  }
  return req;
}

// With a single button both outcomes give "Ok", so closing that dialog cannot be told from
// pressing it. For kYesNo, false gives "No".
std::string_view message_answer(MessageButtons buttons, bool affirmative) {
  switch (buttons) {
    case MessageButtons::kOk:
      return "Ok";
    case MessageButtons::kOkCancel:
      return affirmative ? "Ok" : "Cancel";
    case MessageButtons::kYesNo:
      return affirmative ? "Yes" : "No";
  }
  // Reached just for a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new enumerator lacks a case.
  return "Ok";
}

}  // namespace pelto::shell
