#pragma once

// Joining a file name onto a folder, the one way the panel builds a path.

#include <string>
#include <string_view>

namespace pelto::os {

// `dir` and `name` with one slash between them: none is added when `dir`
// already ends with one. An empty `dir` gives `name`, an empty `name` gives
// `dir`. `name` is taken as it stands, even when it begins with a slash.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace pelto::os
