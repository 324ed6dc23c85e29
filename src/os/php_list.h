#pragma once

// The PHP view's build list: one row per registered build with its extension
// summary, as the page's JSON.

#include <chrono>
#include <string>
#include <string_view>

#include "os/capture.h"

namespace pelto::os {

// The JSON array of build rows for the product home directory `home`, one
// object per build in build-name order:
// {"version","fpm_binary","user_registered","variant","extension_summary","missing_required"}.
// Runs every build's executable (blocking; each run killed after `timeout`),
// so call it on a blocking pool.
std::string php_list(std::string_view home, std::chrono::milliseconds timeout = kCaptureTimeout);

}  // namespace pelto::os
