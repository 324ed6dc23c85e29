// The tray icon, drawn at build time (pelto-icon-gen): PNG bytes, 44 x 44
// pixels of 8-bit RGBA, a lime glyph of five joined nodes on transparency.
#pragma once

#include <cstdint>
#include <span>

namespace pelto::shell {

std::span<const std::uint8_t> tray_icon_png();

}  // namespace pelto::shell
