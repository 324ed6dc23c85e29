/*
 * Decodes one reply line into a Response and renders a payload's content as JSON for the page.
 * decode_response reads the envelope; its `data` value goes through deserialize_option, which
 * settles null and bare keys, and then deserialize_content, which finds the key's index and calls
 * the reader stored at that index. The key table, the enumerators, the content alternatives and
 * kVariantReaders must therefore share one order. The first error ends the decode and is passed up
 * unchanged.
 */
#include "ipc/response.h"

#include "ipc/page_form.h"
#include "ipc/record_codec.h"
#include "ipc/record_variant.h"
#include "ipc/texts.h"
#include "json/writer.h"

namespace pelto::ipc {

// The envelope's `data` member.
template <>
struct CustomReader<std::optional<ResponseData>> {
  static json::Result<void> read(json::Reader& r, std::optional<ResponseData>& out) {
    auto data = ResponseData::deserialize_option(r);
    if (!data) return std::unexpected(data.error());
    out = std::move(*data);
    return {};
  }
};

namespace {

using Content = ResponseDataContent;

// The alternative is chosen by index because content types repeat: kMessage and kGenerated both
// hold std::string, so selecting by type would not compile. The content is default-constructed
// first and then filled in place.
template <std::size_t I>
json::Result<ResponseData> read_content(json::Reader& r) {
  ResponseData data{Content(std::in_place_index<I>)};
  if (auto e = read_value(r, std::get<I>(data.content)); !e) return std::unexpected(e.error());
  return data;
}

template <std::size_t I>
constexpr bool is_struct_variant() {
  using T = std::variant_alternative_t<I, Content>;
  // Only the presence of kStructVariant counts, not its value: a RecordDef that set it to false
  // would still match.
  return requires {
    RecordDef<T>::kStructVariant;
  };
}

struct VariantReader {
  json::Result<ResponseData> (*read)(json::Reader&);
  bool struct_variant;
};

// One entry per variant, in declaration order.
constexpr auto kVariantReaders = []<std::size_t... I>(std::index_sequence<I...>) {
  // Turns a run-time index into a compile-time type: entry 3, for "message", is read_content<3>,
  // which fills a std::string.
  return std::array<VariantReader, sizeof...(I)>{
      VariantReader{&read_content<I>, is_struct_variant<I>()}...};
}
(std::make_index_sequence<std::variant_size_v<Content>>{});

}  // namespace

std::optional<ResponseDataVariant> response_data_variant_from_str(std::string_view key) {
  // The position of the match is the enumerator: "sites" matches at 2, which is kSites.
  for (std::size_t i = 0; i < kResponseDataKeys.size(); ++i) {
    if (kResponseDataKeys[i] == key) return static_cast<ResponseDataVariant>(i);
  }
  return std::nullopt;
}

json::Result<std::optional<ResponseData>> ResponseData::deserialize_option(json::Reader& r) {
  auto null = r.take_null();
  if (!null) return std::unexpected(null.error());
  if (*null) return std::optional<ResponseData>();

  const int c = r.peek();
  if (c == '"') {
    // A bare key: every variant carries content, so none may stand alone.
    auto key = r.read_string();
    if (!key) return std::unexpected(key.error());
    // A key that lookup_variant refuses ends with that error. An accepted one still fails, with a
    // text that depends on its kind: "pong" gets kUnitVariantForStruct.
    auto index = lookup_variant(r, *key, kResponseDataKeys);
    if (!index) return std::unexpected(index.error());
    return std::unexpected(r.error_here(kVariantReaders[*index].struct_variant
                                            ? texts::kUnitVariantForStruct
                                            : texts::kUnitVariantForNewtype));
  }
  if (c != '{') {
    return std::unexpected(r.error_at_peek(c == json::Reader::kEnd
                                               ? json::texts::kEofWhileParsingValue
                                               : json::texts::kExpectedValue));
  }
  // deserialize_content expects to start inside the object, so this step comes first.
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  auto data = deserialize_content(r);
  if (!data) return std::unexpected(data.error());
  if (auto closed = close_variant_object(r); !closed) return std::unexpected(closed.error());
  return std::optional<ResponseData>(std::move(*data));
}

json::Result<ResponseData> ResponseData::deserialize_content(json::Reader& r) {
  auto index = read_variant_key(r, kResponseDataKeys);
  if (!index) return std::unexpected(index.error());
  // The static_assert on kResponseDataKeys keeps both tables the same size, so a key's index is
  // valid here too.
  return kVariantReaders[*index].read(r);
}

json::Result<Response> decode_response(std::string_view line) {
  json::Reader r(line);
  Response response;
  if (auto e = read_value(r, response); !e) return std::unexpected(e.error());
  if (auto e = r.finish(); !e) return std::unexpected(e.error());
  return response;
}

std::string serialize_replay_result(const Replayed& replayed) {
  std::string out;
  // Enough for the longest result: 5 digits of status, 20 of duration and 3 of punctuation make
  // 28.
  out.reserve(32);
  json::Writer w(out);
  w.begin_array().u64(replayed.status).u64(replayed.duration_ms).end_array();
  return out;
}

std::optional<std::string> content_page_json(const ResponseData& data) {
  // Replayed sets kPageForm to false, so its array form is produced before the general visit.
  if (const auto* replayed = data.get_if<ResponseDataVariant::kReplayed>()) {
    return serialize_replay_result(*replayed);
  }
  return std::visit(
      [](const auto& content) -> std::optional<std::string> {
        // Decided by content type, not by variant: kRequests and kHooks share a type and get the
        // same treatment.
        if constexpr (has_page_form<std::remove_cvref_t<decltype(content)>>()) {
          return page_json(content);
        } else {
          return std::nullopt;
        }
      },
      data.content);
}

}  // namespace pelto::ipc
