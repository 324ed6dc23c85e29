#pragma once

// The page form: how decoded records are written for the page. One compact
// JSON object per record, members named and ordered like the record's field
// table, absent optionals as null or left out as the table says; integers
// with every digit, texts escaped like requests.
//
//   std::string text = page_json(sites);   // [{"name":"shop",...},...]

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ipc/record_fields.h"
#include "json/uint128.h"
#include "json/writer.h"

namespace pelto::ipc {

namespace page_detail {

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

template <class T>
constexpr bool record_has_page_form() {
  if constexpr (requires { RecordDef<T>::kPageForm; }) {
    return RecordDef<T>::kPageForm;
  } else {
    return true;
  }
}

template <class T>
inline constexpr bool kAlwaysFalse = false;

}  // namespace page_detail

// True when T, or the records inside the list or optional T, are ever
// written to the page.
template <class T>
constexpr bool has_page_form() {
  using namespace page_detail;
  if constexpr (IsOptional<T>::value || IsVector<T>::value) {
    return has_page_form<typename T::value_type>();
  } else if constexpr (IsRecord<T>) {
    return record_has_page_form<T>();
  } else {
    return true;
  }
}

// Appends `value` by the page-form rules, whether or not the page ever sees it.
template <class T>
void write_json(json::Writer& w, const T& value) {
  using namespace page_detail;
  if constexpr (std::is_same_v<T, std::string>) {
    w.string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    w.boolean(value);
  } else if constexpr (std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::uint64_t>) {
    w.u64(value);
  } else if constexpr (std::is_same_v<T, json::uint128>) {
    w.u128(value);
  } else if constexpr (IsTextEnum<T>) {
    w.string(enum_text(value));
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      write_json(w, *value);
    } else {
      w.null();
    }
  } else if constexpr (IsVector<T>::value) {
    w.begin_array();
    for (const auto& element : value) write_json(w, element);
    w.end_array();
  } else if constexpr (IsPair<T>::value) {
    w.begin_array();
    write_json(w, value.first);
    write_json(w, value.second);
    w.end_array();
  } else if constexpr (IsRecord<T>) {
    w.begin_object();
    std::apply(
        [&](const auto&... field) {
          auto member = [&](const auto& f) {
            const auto& v = value.*(f.member);
            if constexpr (IsOptional<std::remove_cvref_t<decltype(v)>>::value) {
              if (f.page == PageForm::kOmitWhenAbsent && !v) return;
            } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(v)>, bool>) {
              if (f.page == PageForm::kOmitWhenFalse && !v) return;
            }
            w.key(f.name);
            write_json(w, v);
          };
          (member(field), ...);
        },
        RecordDef<T>::kFields);
    w.end_object();
  } else {
    static_assert(kAlwaysFalse<T>, "no page form for this type");
  }
}

// Appends the page form of `value` to the writer's output.
template <class T>
void write_page(json::Writer& w, const T& value) {
  static_assert(has_page_form<T>(), "this record is never written to the page");
  write_json(w, value);
}

// The page form of `value` as one compact JSON text.
template <class T>
std::string page_json(const T& value) {
  std::string out;
  out.reserve(128);
  json::Writer w(out);
  write_page(w, value);
  return out;
}

}  // namespace pelto::ipc
