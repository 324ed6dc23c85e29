#pragma once

// The vocabulary in which every record of the daemon protocol is declared:
// one table of fields per record, read by the generic decoder
// (ipc/record_codec.h) and written by the generic page-form writer
// (ipc/page_form.h).
//
//   template <>
//   struct RecordDef<NodeVersion> {
//     static constexpr std::string_view kName = "NodeVersion";
//     static constexpr auto kFields = std::make_tuple(
//         required("major", &NodeVersion::major),
//         required("installed", &NodeVersion::installed),
//         optional("version", &NodeVersion::version, PageForm::kOmitWhenAbsent));
//   };

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace pelto::ipc {

// What reading does when a field's member is absent.
enum class Absent : std::uint8_t {
  kRequired,  // object form: "missing field"; array form: "invalid length"
  kOptional,  // object form: none; array form: the element is still needed
  kDefault,   // both forms: the member keeps its default value
};

// How the page form writes a field.
enum class PageForm : std::uint8_t {
  kAlways,          // always; an optional that is none as null
  kOmitWhenAbsent,  // an optional that is none is left out
  kOmitWhenFalse,   // a boolean that is false is left out
};

// How a record is read.
enum class RecordShape : std::uint8_t {
  kObjectOrArray,  // the object form, or one array element per field
  kCollected,      // object form only; every member is read before any field
};

// The container shapes a field's type can have, for the reader and the page
// writer alike.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// Value kinds that share a C++ type with another kind but read differently.
struct AsValue {};  // the member's own kind
struct AsCount {};  // a std::uint64_t whose messages name "usize"
struct AsPath {};   // a text whose messages name "path string"

template <class Record, class Member, class As = AsValue>
struct Field {
  using Value = Member;
  using Kind = As;
  std::string_view name;
  Member Record::*member;
  Absent absent;
  PageForm page;
};

template <class As = AsValue, class Record, class Member>
constexpr Field<Record, Member, As> required(std::string_view name, Member Record::*member) {
  return {name, member, Absent::kRequired, PageForm::kAlways};
}

template <class As = AsValue, class Record, class Member>
constexpr Field<Record, Member, As> optional(std::string_view name, Member Record::*member,
                                             PageForm page = PageForm::kAlways) {
  return {name, member, Absent::kOptional, page};
}

template <class As = AsValue, class Record, class Member>
constexpr Field<Record, Member, As> defaulted(std::string_view name, Member Record::*member,
                                              PageForm page = PageForm::kAlways) {
  return {name, member, Absent::kDefault, page};
}

// Specialised once per record type, next to the record.
//   kName         the type name; messages say "struct <kName>"
//   kDescription  (optional) the full decoder description, when it is not "struct <kName>"
//   kShape        (optional) RecordShape::kCollected for records read member by member first
//   kPageForm     (optional) false for records that are never written to the page
//   kFields       the field table, in declaration order
template <class Record>
struct RecordDef;

template <class T>
concept IsRecord = requires {
  RecordDef<T>::kFields;
};

// Enumerations written as their text.
enum class EnumForm : std::uint8_t {
  // A string, or an object holding one member named by the value whose value
  // is null or {}; read from a member whose value was collected first.
  kStringOrMap,
  // A string, or an object holding one member named by the value whose value
  // is null; anything else is "expected value".
  kVariant,
};

// Specialised once per enumeration: kForm and kNames (in declaration order;
// the enumerators are 0 .. N-1 in the same order).
template <class Enum>
struct EnumDef;

template <class T>
concept IsTextEnum = requires {
  EnumDef<T>::kNames;
};

template <class Enum>
constexpr std::string_view enum_text(Enum value) {
  return EnumDef<Enum>::kNames[static_cast<std::size_t>(value)];
}

}  // namespace pelto::ipc
