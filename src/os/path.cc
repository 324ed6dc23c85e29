/*
 * Joins two path parts as plain text, without normalising or touching the disk.
 */
#include "os/path.h"

namespace pelto::os {

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (name.empty()) return out;
  if (!out.empty() && !out.ends_with('/')) out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace pelto::os
