#pragma once

// The generic decoder of the reply vocabulary: reads any value whose type is
// a text, boolean, integer, text enumeration, list, optional, header pair or
// a record declared with a field table (ipc/record_fields.h), straight from
// the reply text in one pass.
//
// Records come in the object form (members in any order, other members
// skipped, "duplicate field", then "missing field" for the first required
// field in declaration order) or the array form (one element per field; a
// field with a default may be left off the end; "invalid length" names the
// position of the first field without a default whose element is missing).
// A collected record reads all its members before decoding any field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ipc/record_fields.h"
#include "ipc/record_variant.h"
#include "ipc/texts.h"
#include "json/reader.h"
#include "json/uint128.h"

namespace pelto::ipc {

// A reader for a type that the generic decoder does not cover; specialise
// with `static json::Result<void> read(json::Reader&, T&)` before first use.
template <class T>
struct CustomReader {};

namespace codec_detail {

using json::Reader;
using json::Result;

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
concept HasCustomReader = requires(json::Reader& r, T& v) {
  CustomReader<T>::read(r, v);
};

template <class T>
constexpr std::size_t field_count() {
  return std::tuple_size_v<std::remove_cvref_t<decltype(RecordDef<T>::kFields)>>;
}

template <class T>
constexpr RecordShape shape() {
  if constexpr (requires { RecordDef<T>::kShape; }) {
    return RecordDef<T>::kShape;
  } else {
    return RecordShape::kObjectOrArray;
  }
}

template <class T>
std::string description() {
  if constexpr (requires { RecordDef<T>::kStructVariant; }) {
    return texts::struct_variant_description(RecordDef<T>::kName);
  } else {
    return texts::struct_description(RecordDef<T>::kName);
  }
}

inline json::Error unexpected_end(Reader& r) {
  return r.error_at_peek(json::texts::kEofWhileParsingValue);
}

// Reads a JSON string into `out`; anything else is "invalid type: …,
// expected {expected}".
inline Result<void> read_text(Reader& r, std::string& out, std::string_view expected) {
  const int c = r.peek();
  if (c == Reader::kEnd) return std::unexpected(unexpected_end(r));
  if (c != '"') return std::unexpected(r.invalid_type(expected));
  auto text = r.read_string();
  if (!text) return std::unexpected(text.error());
  out.assign(*text);
  return {};
}

template <class Kind, class T>
Result<void> read_value(Reader& r, T& out);

template <class T>
Result<void> read_record(Reader& r, T& out);

template <class E>
Result<void> read_enum(Reader& r, E& out);

// A list: a JSON array, each element read in order.
template <class Kind, class T>
Result<void> read_list(Reader& r, std::vector<T>& out) {
  const int c = r.peek();
  if (c == Reader::kEnd) return std::unexpected(unexpected_end(r));
  if (c != '[') return std::unexpected(r.invalid_type(json::texts::kExpectedSequence));
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  bool first = true;
  for (;;) {
    auto more = r.next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    if (auto e = read_value<Kind>(r, out.emplace_back()); !e) return e;
  }
  r.ascend();
  return r.end_array();
}

// A header line: an array of exactly two texts.
inline Result<void> read_pair(Reader& r, std::pair<std::string, std::string>& out) {
  const int c = r.peek();
  if (c == Reader::kEnd) return std::unexpected(unexpected_end(r));
  if (c != '[') return std::unexpected(r.invalid_type(texts::kExpectedPair));
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  bool first = true;
  std::string* parts[] = {&out.first, &out.second};
  for (std::size_t i = 0; i < 2; ++i) {
    auto more = r.next_element(first);
    if (!more) return std::unexpected(more.error());
    if (!*more) {
      return std::unexpected(r.fail_array(json::texts::invalid_length(i, texts::kExpectedPair)));
    }
    if (auto e = read_text(r, *parts[i], json::texts::kExpectedString); !e) return e;
  }
  r.ascend();
  return r.end_array();
}

// Moves a scalar read into `out`, or passes its error on.
template <class T, class Out>
Result<void> store(Result<T> read, Out& out) {
  if (!read) return std::unexpected(read.error());
  out = *read;
  return {};
}

template <class Kind, class T>
Result<void> read_value(Reader& r, T& out) {
  if constexpr (HasCustomReader<T>) {
    return CustomReader<T>::read(r, out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if constexpr (std::is_same_v<Kind, AsPath>) {
      return read_text(r, out, texts::kExpectedPathString);
    } else {
      return read_text(r, out, json::texts::kExpectedString);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    return store(r.read_bool(), out);
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    return store(r.read_u16(), out);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return store(std::is_same_v<Kind, AsCount> ? r.read_usize() : r.read_u64(), out);
  } else if constexpr (std::is_same_v<T, json::uint128>) {
    return store(r.read_u128(), out);
  } else if constexpr (IsTextEnum<T>) {
    return read_enum(r, out);
  } else if constexpr (IsOptional<T>::value) {
    auto null = r.take_null();
    if (!null) return std::unexpected(null.error());
    if (*null) {
      out.reset();
      return {};
    }
    return read_value<Kind>(r, out.emplace());
  } else if constexpr (IsVector<T>::value) {
    return read_list<Kind>(r, out);
  } else if constexpr (std::is_same_v<T, std::pair<std::string, std::string>>) {
    return read_pair(r, out);
  } else if constexpr (IsRecord<T>) {
    return read_record(r, out);
  } else {
    static_assert(kAlwaysFalse<T>, "no reader for this type");
  }
}

// ---- Enumerations ------------------------------------------------------------

// A value of an enumeration read from the reply text: its text, or an object
// whose one member is named by the value and holds null.
template <class E>
Result<void> read_variant_enum(Reader& r, E& out) {
  constexpr auto& names = EnumDef<E>::kNames;
  const int c = r.peek();
  if (c == '"') {
    auto text = r.read_string();
    if (!text) return std::unexpected(text.error());
    auto index = lookup_variant(r, *text, names);
    if (!index) return std::unexpected(index.error());
    out = static_cast<E>(*index);
    return {};
  }
  if (c != '{') {
    return std::unexpected(r.error_at_peek(c == Reader::kEnd ? json::texts::kEofWhileParsingValue
                                                             : json::texts::kExpectedValue));
  }
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  auto index = read_variant_key(r, names);
  if (!index) return std::unexpected(index.error());
  auto null = r.take_null();
  if (!null) return std::unexpected(null.error());
  if (!*null) {
    if (r.peek() == Reader::kEnd) return std::unexpected(unexpected_end(r));
    return std::unexpected(r.invalid_type(texts::kExpectedUnit));
  }
  out = static_cast<E>(*index);
  return close_variant_object(r);
}

// A value of an enumeration read from a collected member (`raw`, one
// complete value): its text, or an object with exactly one member named by
// the value whose value is null or {}.
Result<std::size_t> read_collected_enum(std::string_view raw,
                                        std::span<const std::string_view> names);

template <class E>
Result<void> read_enum(Reader& r, E& out) {
  if constexpr (EnumDef<E>::kForm == EnumForm::kVariant) {
    return read_variant_enum(r, out);
  } else {
    auto raw = r.capture_value();
    if (!raw) return std::unexpected(raw.error());
    auto index = read_collected_enum(*raw, EnumDef<E>::kNames);
    if (!index) return std::unexpected(r.error_here(index.error().message()));
    out = static_cast<E>(*index);
    return {};
  }
}

// ---- Records -----------------------------------------------------------------

template <class T, std::size_t I>
Result<void> read_field(Reader& r, T& out) {
  constexpr auto& field = std::get<I>(RecordDef<T>::kFields);
  using Kind = typename std::remove_cvref_t<decltype(field)>::Kind;
  return read_value<Kind>(r, out.*(field.member));
}

// Index of the field named `name`, or field_count<T>() when there is none.
template <class T>
std::size_t field_index(std::string_view name) {
  return std::apply(
      [&](const auto&... field) {
        std::size_t index = 0;
        const bool none = ((field.name != name && (++index, true)) && ...);
        static_cast<void>(none);
        return index;
      },
      RecordDef<T>::kFields);
}

template <class T>
std::string_view field_name(std::size_t index) {
  return std::apply(
      [&](const auto&... field) {
        constexpr std::size_t kCount = sizeof...(field);
        const std::string_view names[kCount] = {field.name...};
        return names[index];
      },
      RecordDef<T>::kFields);
}

// Reads field `index` of `out` from the reader.
template <class T>
Result<void> read_field_at(Reader& r, T& out, std::size_t index) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    Result<void> result;
    const bool found = ((index == I && (result = read_field<T, I>(r, out), true)) || ...);
    static_cast<void>(found);
    return result;
  }
  (std::make_index_sequence<field_count<T>()>{});
}

// The first required field not in `seen`, or field_count<T>().
template <class T>
std::size_t first_missing(std::uint32_t seen) {
  return std::apply(
      [&](const auto&... field) {
        std::size_t index = 0;
        auto given = [&](const auto& f) {
          if (f.absent == Absent::kRequired && !(seen & (1u << index))) return false;
          ++index;
          return true;
        };
        const bool none = (given(field) && ...);
        static_cast<void>(none);
        return index;
      },
      RecordDef<T>::kFields);
}

template <class T>
Result<void> read_object(Reader& r, T& out) {
  static_assert(field_count<T>() <= 32);
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  std::uint32_t seen = 0;
  bool first = true;
  for (;;) {
    auto key = r.next_key(first);
    if (!key) return std::unexpected(key.error());
    if (!*key) break;
    const std::size_t index = field_index<T>(**key);
    if (index < field_count<T>() && (seen & (1u << index))) {
      return std::unexpected(r.fail_object(json::texts::duplicate_field(field_name<T>(index))));
    }
    if (auto colon = r.colon(); !colon) return colon;
    if (index == field_count<T>()) {
      if (auto skipped = r.skip_value(); !skipped) return skipped;
      continue;
    }
    seen |= 1u << index;
    if (auto e = read_field_at(r, out, index); !e) return e;
  }
  r.ascend();
  if (const std::size_t missing = first_missing<T>(seen); missing < field_count<T>()) {
    return std::unexpected(r.fail_object(json::texts::missing_field(field_name<T>(missing))));
  }
  return r.end_object();
}

template <class T>
Result<void> read_array(Reader& r, T& out) {
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  bool first = true;
  bool ended = false;
  Result<void> result;
  std::apply(
      [&](const auto&... field) {
        std::size_t index = 0;
        auto element = [&](const auto& f) {
          const std::size_t position = index++;
          if (!ended) {
            auto more = r.next_element(first);
            if (!more) {
              result = std::unexpected(more.error());
              return false;
            }
            ended = !*more;
          }
          if (ended) {
            if (f.absent == Absent::kDefault) return true;
            result = std::unexpected(r.fail_array(json::texts::invalid_length(
                position, texts::with_elements(description<T>(), field_count<T>()))));
            return false;
          }
          using Kind = typename std::remove_cvref_t<decltype(f)>::Kind;
          result = read_value<Kind>(r, out.*(f.member));
          return result.has_value();
        };
        const bool all = (element(field) && ...);
        static_cast<void>(all);
      },
      RecordDef<T>::kFields);
  if (!result) return result;
  r.ascend();
  return r.end_array();
}

// Decodes the collected members of a record, in document order, after its
// closing brace; failures are placed where the reader stands.
template <class T>
Result<void> decode_collected(Reader& r, T& out,
                              std::span<const std::pair<std::size_t, std::string_view>> members) {
  std::uint32_t seen = 0;
  for (const auto& [index, raw] : members) {
    if (seen & (1u << index)) {
      return std::unexpected(r.error_here(json::texts::duplicate_field(field_name<T>(index))));
    }
    seen |= 1u << index;
    Reader value(raw);
    if (auto e = read_field_at(value, out, index); !e) {
      return std::unexpected(r.error_here(e.error().message()));
    }
  }
  if (const std::size_t missing = first_missing<T>(seen); missing < field_count<T>()) {
    return std::unexpected(r.error_here(json::texts::missing_field(field_name<T>(missing))));
  }
  return {};
}

template <class T>
Result<void> read_collected(Reader& r, T& out) {
  if (auto d = r.descend(); !d) return std::unexpected(d.error());
  // Of more members than fields, one repeats a field among the first
  // field_count + 1, and decoding stops there: the rest need no keeping.
  std::array<std::pair<std::size_t, std::string_view>, field_count<T>() + 1> members;
  std::size_t kept = 0;
  bool first = true;
  for (;;) {
    auto key = r.next_key(first);
    if (!key) return std::unexpected(key.error());
    if (!*key) break;
    const std::size_t index = field_index<T>(**key);
    if (auto colon = r.colon(); !colon) return colon;
    auto raw = r.capture_value();
    if (!raw) return std::unexpected(raw.error());
    if (index < field_count<T>() && kept < members.size()) members[kept++] = {index, *raw};
  }
  r.ascend();
  if (auto e = r.end_object(); !e) return e;
  return decode_collected<T>(r, out, std::span(members.data(), kept));
}

template <class T>
Result<void> read_record(Reader& r, T& out) {
  const int c = r.peek();
  if (c == Reader::kEnd) return std::unexpected(unexpected_end(r));
  if (c == '{') {
    if constexpr (shape<T>() == RecordShape::kCollected) {
      return read_collected(r, out);
    } else {
      return read_object(r, out);
    }
  }
  if (c == '[' && shape<T>() == RecordShape::kObjectOrArray) return read_array(r, out);
  return std::unexpected(r.invalid_type(description<T>()));
}

}  // namespace codec_detail

// Reads one value of type T at the reader's position.
template <class T>
json::Result<void> read_value(json::Reader& r, T& out) {
  return codec_detail::read_value<AsValue>(r, out);
}

}  // namespace pelto::ipc
