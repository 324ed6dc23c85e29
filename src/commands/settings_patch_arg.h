#pragma once

// Reading the `patch` argument of update_settings: a settings change whose
// eight members are all optional. The page sends an object; an array of the
// eight members in order is accepted too. Messages name what was found, as
// the other argument readers do, and carry no position.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commands/args.h"

namespace pelto::commands {

// One member's value: none, a text, a boolean or a port.
using PatchValue = std::variant<std::monostate, std::string, bool, std::uint16_t>;

// The members in declaration order: tld, default_php, auto_start, http_port,
// https_port, dns_port, mail_enabled, mail_port.
Converted<std::array<PatchValue, 8>> read_patch_members(const nlohmann::json& value);

namespace patch_detail {

template <class T>
void assign(std::optional<T>& member, PatchValue& value) {
  if (auto* v = std::get_if<T>(&value)) member = std::move(*v);
}

}  // namespace patch_detail

// Patch: a struct with the eight members as std::optional of std::string,
// bool or std::uint16_t.
template <class Patch>
Converted<Patch> read_settings_patch(const nlohmann::json& value) {
  auto members = read_patch_members(value);
  if (!members) return std::unexpected(std::move(members.error()));
  auto& m = *members;
  Patch patch{};
  patch_detail::assign(patch.tld, m[0]);
  patch_detail::assign(patch.default_php, m[1]);
  patch_detail::assign(patch.auto_start, m[2]);
  patch_detail::assign(patch.http_port, m[3]);
  patch_detail::assign(patch.https_port, m[4]);
  patch_detail::assign(patch.dns_port, m[5]);
  patch_detail::assign(patch.mail_enabled, m[6]);
  patch_detail::assign(patch.mail_port, m[7]);
  return patch;
}

}  // namespace pelto::commands
