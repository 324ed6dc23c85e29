/*
 * Turns a name read from JSON into its index in a fixed list, and frames the one-key object that
 * can carry such a value. The caller consumes the '{', calls read_variant_key, reads the content
 * that the index selects, then calls close_variant_object. All steps share the reader's position,
 * so they must run in that order.
 */
#include "ipc/record_variant.h"

#include <string>

#include "ipc/texts.h"

namespace pelto::ipc {

json::Result<std::size_t> lookup_variant(json::Reader& r, std::string_view text,
                                         std::span<const std::string_view> names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  return std::unexpected(r.error_here(texts::unknown_variant(text, names)));
}

json::Result<std::size_t> read_variant_key(json::Reader& r,
                                           std::span<const std::string_view> names) {
  const int c = r.peek();
  if (c == json::Reader::kEnd) {
    return std::unexpected(r.error_at_peek(json::texts::kEofWhileParsingObject));
  }
  if (c == '}') return std::unexpected(r.error_at_peek(json::texts::kExpectedValue));
  if (c != '"') return std::unexpected(r.error_at_peek(json::texts::kKeyMustBeAString));
  auto key = r.read_string();
  if (!key) return std::unexpected(key.error());
  auto index = lookup_variant(r, *key, names);
  if (!index) return index;
  // The name is looked up before the colon is read, so an unknown key is reported ahead of a
  // missing ':'.
  if (auto colon = r.colon(); !colon) return std::unexpected(colon.error());
  return index;
}

json::Result<void> close_variant_object(json::Reader& r) {
  // The level is given back before the '}' is checked, so it is released on the error paths too.
  r.ascend();
  const int c = r.peek();
  if (c == '}') {
    r.advance();
    return {};
  }
  if (c == json::Reader::kEnd) {
    return std::unexpected(r.error_here(json::texts::kEofWhileParsingObject));
  }
  return std::unexpected(r.error_here(json::texts::kExpectedValue));
}

}  // namespace pelto::ipc
