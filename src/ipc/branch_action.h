#pragma once

// What to do with the followed database branches: written as {"op":"status"},
// {"op":"enable"}, {"op":"disable"} or {"op":"drop","branch":"…"}.

#include <string>
#include <string_view>
#include <variant>

#include "json/writer.h"

namespace pelto::ipc {

struct BranchAction {
  struct Status {
    friend bool operator==(const Status&, const Status&) = default;
  };
  struct Enable {
    friend bool operator==(const Enable&, const Enable&) = default;
  };
  struct Disable {
    friend bool operator==(const Disable&, const Disable&) = default;
  };
  struct Drop {
    std::string branch;
    friend bool operator==(const Drop&, const Drop&) = default;
  };

  std::variant<Status, Enable, Disable, Drop> op;

  // Writes `"member":{"op":…}`.
  void serialize(json::Writer& w, std::string_view member) const;

  friend bool operator==(const BranchAction&, const BranchAction&) = default;
};

}  // namespace pelto::ipc
