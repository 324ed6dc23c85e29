#pragma once

// Test helper: the outcome of decoding one reply line as one text, so that
// tables of cases can state it exactly. A failure gives the message with its
// position; a success gives the whole Response as compact JSON, the payload
// as {"<key>":<content>} with every record in its declared member order.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "ipc/page_form.h"
#include "ipc/response.h"
#include "json/writer.h"

namespace pelto::ipc::testing {

inline std::string dump(const Response& response) {
  std::string out;
  json::Writer w(out);
  w.begin_object().key("ok").boolean(response.ok).key("error");
  write_json(w, response.error);
  w.key("data");
  if (!response.data) {
    w.null();
  } else {
    w.begin_object().key(response.data->key());
    std::visit([&](const auto& content) { write_json(w, content); }, response.data->content);
    w.end_object();
  }
  w.end_object();
  return out;
}

inline std::string outcome(std::string_view line) {
  auto response = decode_response(line);
  if (!response) return response.error().to_string();
  return dump(*response);
}

// A successful reply carrying `payload` as its `data`.
inline std::string reply(std::string_view payload) {
  return R"({"ok":true,"data":)" + std::string(payload) + "}";
}

// What outcome() gives for reply(payload) when it decodes to `content_json`.
inline std::string decoded(std::string_view key, std::string_view content_json) {
  return R"({"ok":true,"error":null,"data":{")" + std::string(key) +
         "\":" + std::string(content_json) + "}}";
}

// One row of a table: a reply line and what outcome() gives for it.
struct Case {
  std::string line;
  std::string expected;
};

inline void check(const Case& c) {
  SCOPED_TRACE(c.line);
  EXPECT_EQ(outcome(c.line), c.expected);
}

}  // namespace pelto::ipc::testing
