/*
 * Reads a settings patch from JSON into eight variant slots, one for each entry of kMembers.
 * read_patch_members accepts an object or an array and sends each value through read_member, which
 * picks the converter by kind. read_settings_patch then copies the slots by index, so the order of
 * kMembers must match the indices there, and each kind must match its field's type: a mismatched
 * slot would silently leave the field unset.
 */
#include "commands/settings_patch_arg.h"

#include "ipc/page_args.h"

namespace pelto::commands {

namespace {

enum class MemberKind { kText, kBool, kPort };

struct Member {
  std::string_view name;
  MemberKind kind;
};

// Declaration order, which is also the order of the array form.
constexpr std::array<Member, 8> kMembers = {{
    {"tld", MemberKind::kText},
    {"default_php", MemberKind::kText},
    {"auto_start", MemberKind::kBool},
    {"http_port", MemberKind::kPort},
    {"https_port", MemberKind::kPort},
    {"dns_port", MemberKind::kPort},
    {"mail_enabled", MemberKind::kBool},
    {"mail_port", MemberKind::kPort},
}};

constexpr std::string_view kStruct = "struct SettingsPatch";
constexpr std::string_view kStructWithAll = "struct SettingsPatch with 8 elements";

template <class T>
Converted<PatchValue> as_patch_value(Converted<T> read) {
  if (!read) return std::unexpected(std::move(read.error()));
  // The alternative is named by type, so T must be std::string, bool or std::uint16_t.
  return PatchValue{std::in_place_type<T>, std::move(*read)};
}

// Null gives none; otherwise the member's kind.
Converted<PatchValue> read_member(MemberKind kind, const nlohmann::json& value) {
  if (value.is_null()) return PatchValue{};
  switch (kind) {
    case MemberKind::kText:
      return as_patch_value(ipc::arg::Text::convert(value));
    case MemberKind::kBool:
      return as_patch_value(ipc::arg::Bool::convert(value));
    case MemberKind::kPort:
      return as_patch_value(ipc::arg::U16::convert(value));
  }
  return PatchValue{};
}

}  // namespace

Converted<std::array<PatchValue, 8>> read_patch_members(const nlohmann::json& value) {
  // Slots start as monostate, so a member the object lacks reads the same as one sent as null.
  std::array<PatchValue, 8> out{};
  if (value.is_object()) {
    // The object's members come in the byte order of their names; the first
    // wrong one in that order is the one reported.
    for (const auto& [name, member_value] : value.items()) {
      for (std::size_t i = 0; i < kMembers.size(); ++i) {
        // A name that matches no entry is passed over without an error.
        if (kMembers[i].name != name) continue;
        auto read = read_member(kMembers[i].kind, member_value);
        if (!read) return std::unexpected(std::move(read.error()));
        out[i] = std::move(*read);
      }
    }
    return out;
  }
  if (value.is_array()) {
    // Elements are read before the length is judged: in a three-element array with a wrong second
    // element, the type error is reported, not the length.
    const std::size_t count = std::min(value.size(), kMembers.size());
    for (std::size_t i = 0; i < count; ++i) {
      auto read = read_member(kMembers[i].kind, value[i]);
      if (!read) return std::unexpected(std::move(read.error()));
      out[i] = std::move(*read);
    }
    // Three readable elements give "invalid length 3, expected struct SettingsPatch with 8
    // elements"; ten give the too-many message with 10.
    if (value.size() < kMembers.size())
      return std::unexpected(ipc::invalid_length(value.size(), kStructWithAll));
    if (value.size() > kMembers.size())
      return std::unexpected(ipc::too_many_elements(value.size()));
    return out;
  }
  return std::unexpected(ipc::invalid_type(value, kStruct));
}

}  // namespace pelto::commands
