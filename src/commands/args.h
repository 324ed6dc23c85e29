#pragma once

// Reading a command's arguments from the page's argument object: the key is
// looked up here, the value converted by the argument type (ipc/page_args.h),
// and every failure wrapped into the invalid-arguments text naming the key
// and the command:
//
//   auto path = read_arg<Text>("park_dir", args, "path");
//   // "invalid args `path` for command `park_dir`: command park_dir missing required key path"

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "commands/texts.h"
#include "ipc/page_args.h"

namespace pelto::commands {

using ipc::Converted;
using ipc::find_arg;
using ipc::arg::Bool;
using ipc::arg::Count;
using ipc::arg::OptionalBool;
using ipc::arg::OptionalText;
using ipc::arg::PairList;
using ipc::arg::Text;
using ipc::arg::TextList;
using ipc::arg::U16;
using ipc::arg::U64;

template <class Type>
Converted<typename Type::Value> read_arg(std::string_view command, const nlohmann::json& args,
                                         std::string_view key) {
  auto fail = [&](std::string_view detail) {
    return std::unexpected(texts::invalid_args(key, command, detail));
  };
  if (args.is_binary()) return fail(texts::bytes_payload(command, key));
  const nlohmann::json* value = find_arg(args, key);
  if (value == nullptr) {
    if constexpr (Type::kOptional) {
      return typename Type::Value{};
    } else {
      return fail(texts::missing_key(command, key));
    }
  }
  auto converted = Type::convert(*value);
  if (!converted) return fail(converted.error());
  return std::move(*converted);
}

}  // namespace pelto::commands
