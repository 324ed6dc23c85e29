#include "shell/shell_calls.h"

#include <array>
#include <utility>

#include "shell/messages.h"

namespace pelto::shell {
namespace {

constexpr std::array<std::pair<std::string_view, ShellCall>, 6> kAllowed{{
    {"plugin:app|version", ShellCall::kAppVersion},
    {"plugin:dialog|open", ShellCall::kDialogOpen},
    {"plugin:dialog|message", ShellCall::kDialogMessage},
    {"plugin:process|restart", ShellCall::kProcessRestart},
    {"plugin:updater|check", ShellCall::kUpdaterCheck},
    {"plugin:updater|download_and_install", ShellCall::kUpdaterDownloadAndInstall},
}};

using Json = nlohmann::json;

std::string type_error(const Json& v, std::string_view expected) {
  return "invalid type: " + std::string(v.type_name()) + ", expected " + std::string(expected);
}

// Reads an optional member; absent and null leave `out` unchanged.
template <typename T>
std::expected<void, std::string> read_optional(std::string_view cmd, const Json& obj,
                                               std::string_view key, T& out) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return {};
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean())
      return std::unexpected(invalid_args(key, cmd, type_error(*it, "a boolean")));
  } else {
    if (!it->is_string())
      return std::unexpected(invalid_args(key, cmd, type_error(*it, "a string")));
  }
  out = it->get<T>();
  return {};
}

}  // namespace

ShellCall classify_call(std::string_view cmd) {
  if (!cmd.starts_with("plugin:")) return ShellCall::kNone;
  for (const auto& [name, call] : kAllowed) {
    if (name == cmd) return call;
  }
  return ShellCall::kNotAllowed;
}

std::expected<OpenDialogRequest, std::string> read_open_dialog(std::string_view cmd,
                                                               const Json& args) {
  OpenDialogRequest req;
  if (!args.is_object()) return req;
  auto it = args.find("options");
  if (it == args.end() || it->is_null()) return req;
  if (!it->is_object()) {
    return std::unexpected(invalid_args("options", cmd, type_error(*it, "an object")));
  }
  if (auto r = read_optional(cmd, *it, "directory", req.directory); !r)
    return std::unexpected(r.error());
  if (auto r = read_optional(cmd, *it, "multiple", req.multiple); !r)
    return std::unexpected(r.error());
  if (auto r = read_optional(cmd, *it, "title", req.title); !r) return std::unexpected(r.error());
  return req;
}

std::expected<MessageDialogRequest, std::string> read_message_dialog(std::string_view cmd,
                                                                     const Json& args) {
  MessageDialogRequest req;
  if (!args.is_object() || !args.contains("message")) {
    return std::unexpected(invalid_args("message", cmd, "missing required key message"));
  }
  const Json& message = args["message"];
  if (!message.is_string()) {
    return std::unexpected(invalid_args("message", cmd, type_error(message, "a string")));
  }
  req.message = message.get<std::string>();
  if (auto r = read_optional(cmd, args, "title", req.title); !r) return std::unexpected(r.error());

  std::string kind = "info";
  if (auto r = read_optional(cmd, args, "kind", kind); !r) return std::unexpected(r.error());
  if (kind == "info") {
    req.kind = MessageKind::kInfo;
  } else if (kind == "warning") {
    req.kind = MessageKind::kWarning;
  } else if (kind == "error") {
    req.kind = MessageKind::kError;
  } else {
    return std::unexpected(invalid_args("kind", cmd, "unknown variant `" + kind + "`"));
  }

  std::string buttons = "Ok";
  if (auto r = read_optional(cmd, args, "buttons", buttons); !r) return std::unexpected(r.error());
  if (buttons == "Ok") {
    req.buttons = MessageButtons::kOk;
  } else if (buttons == "OkCancel") {
    req.buttons = MessageButtons::kOkCancel;
  } else if (buttons == "YesNo") {
    req.buttons = MessageButtons::kYesNo;
  } else {
    return std::unexpected(invalid_args("buttons", cmd, "unknown variant `" + buttons + "`"));
  }
  return req;
}

std::string_view message_answer(MessageButtons buttons, bool affirmative) {
  switch (buttons) {
    case MessageButtons::kOk:
      return "Ok";
    case MessageButtons::kOkCancel:
      return affirmative ? "Ok" : "Cancel";
    case MessageButtons::kYesNo:
      return affirmative ? "Yes" : "No";
  }
  return "Ok";
}

}  // namespace pelto::shell
