#include "commands/settings_patch_arg.h"

#include <limits>

#include "commands/found.h"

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

// Null gives none; otherwise the member's kind.
Converted<PatchValue> read_member(MemberKind kind, const nlohmann::json& value) {
  if (value.is_null()) return PatchValue{};
  switch (kind) {
    case MemberKind::kText:
      if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
      return PatchValue{value.get<std::string>()};
    case MemberKind::kBool:
      if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
      return PatchValue{value.get<bool>()};
    case MemberKind::kPort: {
      std::uint64_t port = 0;
      std::string error;
      if (!read_unsigned(value, std::numeric_limits<std::uint16_t>::max(), "u16", port, error))
        return std::unexpected(std::move(error));
      return PatchValue{static_cast<std::uint16_t>(port)};
    }
  }
  return PatchValue{};
}

}  // namespace

Converted<std::array<PatchValue, 8>> read_patch_members(const nlohmann::json& value) {
  std::array<PatchValue, 8> out{};
  if (value.is_object()) {
    // The object's members come in the byte order of their names; the first
    // wrong one in that order is the one reported.
    for (const auto& [name, member_value] : value.items()) {
      for (std::size_t i = 0; i < kMembers.size(); ++i) {
        if (kMembers[i].name != name) continue;
        auto read = read_member(kMembers[i].kind, member_value);
        if (!read) return std::unexpected(std::move(read.error()));
        out[i] = std::move(*read);
      }
    }
    return out;
  }
  if (value.is_array()) {
    const std::size_t count = std::min(value.size(), kMembers.size());
    for (std::size_t i = 0; i < count; ++i) {
      auto read = read_member(kMembers[i].kind, value[i]);
      if (!read) return std::unexpected(std::move(read.error()));
      out[i] = std::move(*read);
    }
    if (value.size() < kMembers.size())
      return std::unexpected(invalid_length(value.size(), kStructWithAll));
    if (value.size() > kMembers.size()) return std::unexpected(too_many_elements(value.size()));
    return out;
  }
  return std::unexpected(invalid_type(value, kStruct));
}

}  // namespace pelto::commands
