#pragma once

// The building blocks of the request table: a command is a wire name and a
// list of typed fields, and one template writes every command.
//
//   using Link = Command<"link", fields::Text<"path">, fields::OptText<"name">>;
//   Link link{"/Users/a/site", std::nullopt};
//   link.get<"path">();                    // "/Users/a/site"
//
// A command is constructed with its field values in declaration order.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "ipc/branch_action.h"
#include "ipc/db_endpoint.h"
#include "ipc/settings_patch.h"
#include "json/uint128.h"
#include "json/writer.h"

namespace pelto::ipc {

// A string literal usable as a template argument.
template <std::size_t N>
struct FixedString {
  char chars[N]{};
  constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// The wire types of request fields.
enum class CommandFieldType {
  text,
  optional_text,
  boolean,
  optional_boolean,
  u16,
  u64,
  optional_u64,
  count,
  u128,
  settings_patch,
  branch_action,
  db_endpoint,
};

struct CommandFieldInfo {
  std::string_view name;
  CommandFieldType type;
  friend bool operator==(const CommandFieldInfo&, const CommandFieldInfo&) = default;
};

template <FixedString Name, class T, CommandFieldType Type>
struct CommandField {
  using type = T;
  static constexpr std::string_view name = Name.view();
  static constexpr CommandFieldType field_type = Type;
};

// The field kinds that the request table uses.
namespace fields {

template <FixedString N>
using Text = CommandField<N, std::string, CommandFieldType::text>;
template <FixedString N>
using OptText = CommandField<N, std::optional<std::string>, CommandFieldType::optional_text>;
template <FixedString N>
using Bool = CommandField<N, bool, CommandFieldType::boolean>;
template <FixedString N>
using OptBool = CommandField<N, std::optional<bool>, CommandFieldType::optional_boolean>;
template <FixedString N>
using U16 = CommandField<N, std::uint16_t, CommandFieldType::u16>;
template <FixedString N>
using U64 = CommandField<N, std::uint64_t, CommandFieldType::u64>;
template <FixedString N>
using OptU64 = CommandField<N, std::optional<std::uint64_t>, CommandFieldType::optional_u64>;
template <FixedString N>
using Count = CommandField<N, std::uint64_t, CommandFieldType::count>;
template <FixedString N>
using U128 = CommandField<N, json::uint128, CommandFieldType::u128>;
template <FixedString N>
using Patch = CommandField<N, SettingsPatch, CommandFieldType::settings_patch>;
template <FixedString N>
using Action = CommandField<N, BranchAction, CommandFieldType::branch_action>;
template <FixedString N>
using Conn = CommandField<N, DbConnSpec, CommandFieldType::db_endpoint>;

}  // namespace fields

// Writes one field as `"name":value`.
void write_member(json::Writer& w, std::string_view name, const std::string& v);
void write_member(json::Writer& w, std::string_view name, const std::optional<std::string>& v);
void write_member(json::Writer& w, std::string_view name, bool v);
void write_member(json::Writer& w, std::string_view name, const std::optional<bool>& v);
void write_member(json::Writer& w, std::string_view name, std::uint16_t v);
void write_member(json::Writer& w, std::string_view name, std::uint64_t v);
void write_member(json::Writer& w, std::string_view name, const std::optional<std::uint64_t>& v);
void write_member(json::Writer& w, std::string_view name, json::uint128 v);
void write_member(json::Writer& w, std::string_view name, const SettingsPatch& v);
void write_member(json::Writer& w, std::string_view name, const BranchAction& v);
void write_member(json::Writer& w, std::string_view name, const DbConnSpec& v);

template <FixedString Name, class... Fields>
class Command {
 public:
  static constexpr std::string_view name = Name.view();
  static constexpr std::array<CommandFieldInfo, sizeof...(Fields)> fields{
      CommandFieldInfo{Fields::name, Fields::field_type}...};

  // Not an aggregate on purpose: g++ 12 destroys aggregate temporaries twice
  // when they appear in a co_await expression, and commands are built there.
  explicit(sizeof...(Fields) == 1) Command(typename Fields::type... values)  // NOLINT
      : values_(std::move(values)...) {}

  template <FixedString Key>
  const auto& get() const {
    return std::get<index_of(Key.view())>(values_);
  }
  template <FixedString Key>
  auto& get() {
    return std::get<index_of(Key.view())>(values_);
  }

  // Writes `,"field":value` for every field, in order.
  void write_fields(json::Writer& w) const {
    std::apply([&w](const auto&... v) { (write_member(w, Fields::name, v), ...); }, values_);
  }

  friend bool operator==(const Command&, const Command&) = default;

 private:
  static constexpr std::size_t index_of(std::string_view key) {
    std::size_t i = 0;
    for (const auto& f : fields) {
      if (f.name == key) return i;
      ++i;
    }
    throw "no field of that name";  // a compile-time error in constant evaluation
  }

  std::tuple<typename Fields::type...> values_;
};

}  // namespace pelto::ipc
