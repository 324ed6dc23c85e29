/*
 * Decodes an enumeration value that was first captured as raw text, giving its index in the name
 * table. A string is looked up directly; an object must hold one member, whose name is looked up
 * and whose value must be null or {}. Error positions here are relative to the captured text, so
 * read_enum keeps only the message and places it at its own reader.
 */
#include "ipc/record_codec.h"

#include "json/found.h"

namespace pelto::ipc::codec_detail {

namespace {

// The value of the one member of an enumeration object must be null or {}.
Result<void> read_unit(std::string_view raw) {
  Reader r(raw);
  const int c = r.peek();
  if (c == 'n') {
    auto null = r.take_null();
    if (!null) return std::unexpected(null.error());
    return {};
  }
  if (c == '{') {
    if (auto d = r.descend(); !d) return std::unexpected(d.error());
    bool first = true;
    auto key = r.next_key(first);
    if (!key) return std::unexpected(key.error());
    if (!*key) return {};
  }
  // A non-empty object such as {"x":1} also ends here, with r already inside it; a fresh reader
  // describes the value from its start.
  Reader again(raw);
  return std::unexpected(again.invalid_type(texts::kExpectedUnit));
}

}  // namespace

Result<std::size_t> read_collected_enum(std::string_view raw,
                                        std::span<const std::string_view> names) {
  Reader r(raw);
  const int c = r.peek();
  if (c == '"') {
    auto text = r.read_string();
    if (!text) return std::unexpected(text.error());
    return lookup_variant(r, *text, names);
  }
  if (c != '{') return std::unexpected(r.invalid_type(texts::kExpectedStringOrMap));

  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  bool first = true;
  auto key = r.next_key(first);
  if (!key) return std::unexpected(key.error());
  if (!*key) {
    return std::unexpected(
        r.error_here(json::texts::invalid_value(json::found::kMap, texts::kExpectedSingleKeyMap)));
  }
  // Copied because the lookup comes only after the reader has moved on.
  std::string name(**key);
  if (auto colon = r.colon(); !colon) return std::unexpected(colon.error());
  auto value = r.capture_value();
  if (!value) return std::unexpected(value.error());
  auto second = r.next_key(first);
  if (!second) return std::unexpected(second.error());
  if (*second) {
    return std::unexpected(
        r.error_here(json::texts::invalid_value(json::found::kMap, texts::kExpectedSingleKeyMap)));
  }
  // Looked up after the member count is settled: {"x":1,"y":2} gives the single-key message even
  // when x is no known name.
  auto index = lookup_variant(r, name, names);
  if (!index) return index;
  if (auto unit = read_unit(*value); !unit) return std::unexpected(unit.error());
  return index;
}

}  // namespace pelto::ipc::codec_detail
