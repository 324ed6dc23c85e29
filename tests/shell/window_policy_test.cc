// Keys, close requests, the tray menu and clicks.
#include "shell/window_policy.h"

#include <gtest/gtest.h>

namespace pelto::shell {
namespace {

// Control must be held alone: the rows that add shift to Q or alt to W expect kNone, as do the
// bare letters, which stay with the page.
TEST(WindowPolicy, ControlWHidesAndControlQQuits) {
  struct Case {
    unsigned key;
    bool ctrl, shift, alt;
    WindowAction action;
  };
  const Case cases[] = {
      {'w', true, false, false, WindowAction::kHide},
      {'q', true, false, false, WindowAction::kQuit},
      {'w', false, false, false, WindowAction::kNone},  // typing in the page
      {'q', false, false, false, WindowAction::kNone},
      {'q', true, true, false, WindowAction::kNone},
      {'w', true, false, true, WindowAction::kNone},
      {'r', true, false, false, WindowAction::kNone},
  };
  for (const auto& c : cases) {
    // The failure message names the letter but not the modifiers, so rows that share a letter are
    // told apart by the argument values.
    EXPECT_EQ(key_action(c.key, c.ctrl, c.shift, c.alt), c.action) << char(c.key);
  }
  // A close request gives the same action as Control+W: it hides the window and does not quit.
  EXPECT_EQ(kOnCloseRequest, WindowAction::kHide);
}

TEST(WindowPolicy, TrayMenuIsOpenSeparatorQuit) {
  // Fatal on purpose: with fewer than three entries the indexing below would read past the end.
  ASSERT_EQ(kTrayMenu.size(), 3u);
  EXPECT_EQ(kTrayMenu[0].id, "open");
  EXPECT_EQ(kTrayMenu[0].label, "Open Pelto");
  // An empty id marks the separator, and the empty id in the cases below maps to kNone, so
  // choosing it does nothing.
  EXPECT_TRUE(kTrayMenu[1].id.empty());
  EXPECT_EQ(kTrayMenu[2].id, "quit");
  EXPECT_EQ(kTrayMenu[2].label, "Quit Pelto");

  struct Case {
    std::string_view id;
    WindowAction action;
  };
  // Ids match exactly: a capital letter or a trailing space makes an id unknown, and an unknown id
  // gives kNone.
  const Case cases[] = {
      {"open", WindowAction::kShow},  {"quit", WindowAction::kQuit},  {"Open", WindowAction::kNone},
      {"QUIT", WindowAction::kNone},  {"quit ", WindowAction::kNone}, {"", WindowAction::kNone},
      {"about", WindowAction::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(tray_menu_action(c.id), c.action) << c.id;
}

TEST(WindowPolicy, OnlyReleasingTheLeftButtonShowsTheWindow) {
  for (MouseButton b : {MouseButton::kLeft, MouseButton::kMiddle, MouseButton::kRight}) {
    for (bool released : {false, true}) {
      // Of the six combinations of button and state, just the left button's release expects kShow;
      // its press expects kNone.
      const bool shows = b == MouseButton::kLeft && released;
      EXPECT_EQ(tray_click_action(b, released), shows ? WindowAction::kShow : WindowAction::kNone);
    }
  }
}

TEST(WindowPolicy, StatusNotifierOnlyWithAWatcherAndAHost) {
  EXPECT_EQ(choose_tray_backend(true, true), TrayBackend::kStatusNotifier);
  // Either flag being false is enough to fall back to the status icon.
  EXPECT_EQ(choose_tray_backend(true, false), TrayBackend::kStatusIcon);
  EXPECT_EQ(choose_tray_backend(false, true), TrayBackend::kStatusIcon);
  EXPECT_EQ(choose_tray_backend(false, false), TrayBackend::kStatusIcon);
}

}  // namespace
}  // namespace pelto::shell
