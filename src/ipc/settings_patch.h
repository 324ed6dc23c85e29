#pragma once

// A change to the daemon's settings: every member is optional, and an absent
// member leaves that setting as it is. Written with all eight members, absent
// ones as null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/writer.h"

namespace pelto::ipc {

struct SettingsPatch {
  std::optional<std::string> tld;
  std::optional<std::string> default_php;
  std::optional<bool> auto_start;
  std::optional<std::uint16_t> http_port;
  std::optional<std::uint16_t> https_port;
  std::optional<std::uint16_t> dns_port;
  std::optional<bool> mail_enabled;
  std::optional<std::uint16_t> mail_port;

  // Writes `"member":{...}`.
  void serialize(json::Writer& w, std::string_view member) const;

  friend bool operator==(const SettingsPatch&, const SettingsPatch&) = default;
};

}  // namespace pelto::ipc
