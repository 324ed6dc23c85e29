/*
 * Writes a branch action as one member holding an object tagged by "op". The visitor needs an
 * overload for each variant alternative, or std::visit won't compile.
 */
#include "ipc/branch_action.h"

namespace pelto::ipc {

void BranchAction::serialize(json::Writer& w, std::string_view member) const {
  struct Visitor {
    json::Writer& w;
    void operator()(const Status&) const { w.key("op").string("status"); }
    void operator()(const Enable&) const { w.key("op").string("enable"); }
    void operator()(const Disable&) const { w.key("op").string("disable"); }
    void operator()(const Drop& d) const {
      w.key("op").string("drop").key("branch").string(d.branch);
    }
  };
  // The braces are written here, so the overloads add only members.
  w.key(member).begin_object();
  std::visit(Visitor{w}, op);
  w.end_object();
}

}  // namespace pelto::ipc
