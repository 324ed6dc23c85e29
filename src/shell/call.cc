/*
 * Translates between the bridge's text messages and typed calls: parse_call checks a message step
 * by step and stops at the first fault, and the envelope functions build the answer text around
 * one JSON value.
 */
#include "shell/call.h"

#include "shell/texts.h"

namespace pelto::shell {

std::expected<PageCall, std::string> parse_call(std::string_view text) {
  // No part of a message may pass for the whole of it.
  if (text.find('\0') != std::string_view::npos)
    return std::unexpected(texts::invalid_call(texts::kMessageHoldsNul));
  auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::unexpected(texts::invalid_call(texts::kMessageNotJson));
  if (!doc.is_object()) return std::unexpected(texts::invalid_call(texts::kMessageNotObject));
  auto cmd = doc.find("cmd");
  if (cmd == doc.end() || !cmd->is_string()) {
    return std::unexpected(texts::invalid_call(texts::kMessageWithoutCmd));
  }
  PageCall call{cmd->get<std::string>(), nlohmann::json::object()};
  // Taken whatever its JSON type; other keys are ignored.
  if (auto args = doc.find("args"); args != doc.end()) call.args = std::move(*args);
  return call;
}

std::string envelope_ok(std::string_view value_json) {
  std::string out = R"({"ok":true,"value":)";
  // An empty result would leave nothing after "value": and break the JSON.
  out.append(value_json.empty() ? "null" : value_json);
  out.push_back('}');
  return out;
}

std::string envelope_error(std::string_view text) {
  const nlohmann::json error = std::string(text);
  // dump adds quotes and escapes; invalid UTF-8 becomes U+FFFD, where the default handler would
  // throw.
  return R"({"ok":false,"error":)" +
         error.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

}  // namespace pelto::shell
