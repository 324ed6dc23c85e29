// The page's call and the answer it gets back.
//
// The page posts the JSON text {"cmd":"…","args":{…}}; it receives the JSON text
// {"ok":true,"value":<result>} or {"ok":false,"error":"<text>"} and rejects its
// promise with the plain error text.
#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace pelto::shell {

struct PageCall {
  std::string cmd;
  nlohmann::json args;  // an empty object when the page sent none
};

// The whole message, NUL bytes included (one is refused). The error is the
// text the page receives.
std::expected<PageCall, std::string> parse_call(std::string_view text);

// `value_json` is the result's compact JSON text, passed on unchanged.
std::string envelope_ok(std::string_view value_json);
std::string envelope_error(std::string_view text);

}  // namespace pelto::shell
