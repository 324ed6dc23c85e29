// What the window does with keys, close requests and the tray.
#pragma once

#include <array>
#include <string_view>

namespace pelto::shell {

enum class WindowAction { kNone, kShow, kHide, kQuit };

// Ctrl+W hides the window, Ctrl+Q quits; `key` is the lower-case key name's
// character (GDK's key values equal ASCII for letters).
WindowAction key_action(unsigned key, bool ctrl, bool shift, bool alt);

// A close request never closes the window: it hides it.
inline constexpr WindowAction kOnCloseRequest = WindowAction::kHide;

struct TrayMenuItem {
  std::string_view id;     // empty for the separator
  std::string_view label;  // empty for the separator
};

// The tray menu, in order.
extern const std::array<TrayMenuItem, 3> kTrayMenu;

WindowAction tray_menu_action(std::string_view id);

enum class MouseButton { kLeft, kMiddle, kRight };

// A left button going up shows the window; every other click does nothing.
WindowAction tray_click_action(MouseButton button, bool released);

enum class TrayBackend { kStatusNotifier, kStatusIcon };

// A StatusNotifierItem needs a watcher on the session bus with a host
// registered with it; otherwise the old status icon takes its place.
TrayBackend choose_tray_backend(bool watcher_present, bool host_registered);

}  // namespace pelto::shell
