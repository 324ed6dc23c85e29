// The asset table generated from tests/shell/fixtures/dist.
#pragma once

#include "shell/assets.h"

namespace pelto::shell::test {

const AssetTable& fixture_assets();

}  // namespace pelto::shell::test
