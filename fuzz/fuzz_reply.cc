// Arbitrary bytes as a daemon reply line: the UTF-8 check and trimming the
// client applies, the Response decoder, then the page form of whatever
// decoded. Besides "no crash", checks that
//   - a failure's position lies inside the line;
//   - a decoded payload, written out (page form, or the same rules for the
//     payloads the page never sees) and sent again as a reply, decodes to
//     the same payload.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "ipc/page_form.h"
#include "ipc/response.h"
#include "json/utf8.h"
#include "json/writer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string content_json(const pelto::ipc::ResponseData& data) {
  if (auto page = pelto::ipc::content_page_json(data)) return *page;
  std::string out;
  pelto::json::Writer w(out);
  std::visit([&](const auto& content) { pelto::ipc::write_json(w, content); }, data.content);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto valid = pelto::json::validate_utf8(bytes);
  const std::string_view text = valid ? bytes : bytes.substr(0, valid.error().valid_up_to);
  const std::string_view line = pelto::json::trim_end_whitespace(text);

  auto response = pelto::ipc::decode_response(line);
  if (!response) {
    check(response.error().line() >= 1);
    check(response.error().column() <= line.size());
    check(!response.error().to_string().empty());
    return 0;
  }
  if (!response->data) return 0;

  const std::string written = content_json(*response->data);
  const std::string again_line =
      R"({"ok":true,"data":{")" + std::string(response->data->key()) + "\":" + written + "}}";
  auto again = pelto::ipc::decode_response(again_line);
  check(again.has_value());
  check(again->data.has_value());
  check(again->data->variant() == response->data->variant());
  check(again->data->content == response->data->content);
  return 0;
}
