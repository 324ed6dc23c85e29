// The page compiled into the program (generated from ui/dist at build time).
#pragma once

#include "shell/assets.h"

namespace pelto::shell {

const AssetTable& embedded_assets();

}  // namespace pelto::shell
