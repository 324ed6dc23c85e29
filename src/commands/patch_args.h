#pragma once

// The two argument types that carry a whole record of the request
// vocabulary: the settings change of update_settings and the database
// endpoints of db_convert.

#include "commands/args.h"
#include "commands/settings_patch_arg.h"
#include "ipc/db_endpoint.h"
#include "ipc/settings_patch.h"

namespace pelto::commands {

struct SettingsPatchArg {
  using Value = ipc::SettingsPatch;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value) {
    return read_settings_patch<ipc::SettingsPatch>(value);
  }
};

struct DbConnSpecArg {
  using Value = ipc::DbConnSpec;
  static constexpr bool kOptional = false;
  static Converted<Value> convert(const nlohmann::json& value) {
    return ipc::DbConnSpec::from_command_arg(value);
  }
};

}  // namespace pelto::commands
