/*
 * Decides, without touching GTK or any state, what a key, a tray click or a menu id means; callers
 * carry out the result.
 */
#include "shell/window_policy.h"

#include "shell/texts.h"

namespace pelto::shell {

// The ids must match those in tray_menu_action, or an entry does nothing.
const std::array<TrayMenuItem, 3> kTrayMenu{{
    {"open", texts::kOpenItem},
    {"", ""},
    {"quit", texts::kQuitItem},
}};

WindowAction key_action(unsigned key, bool ctrl, bool shift, bool alt) {
  // Ctrl must be held without Shift or Alt: Ctrl+Shift+Q gives kNone.
  if (!ctrl || shift || alt) return WindowAction::kNone;
  if (key == 'w') return WindowAction::kHide;
  if (key == 'q') return WindowAction::kQuit;
  return WindowAction::kNone;
}

WindowAction tray_menu_action(std::string_view id) {
  if (id == "open") return WindowAction::kShow;
  if (id == "quit") return WindowAction::kQuit;
  return WindowAction::kNone;
}

WindowAction tray_click_action(MouseButton button, bool released) {
  return button == MouseButton::kLeft && released ? WindowAction::kShow : WindowAction::kNone;
}

TrayBackend choose_tray_backend(bool watcher_present, bool host_registered) {
  return watcher_present && host_registered ? TrayBackend::kStatusNotifier
                                            : TrayBackend::kStatusIcon;
}

}  // namespace pelto::shell
