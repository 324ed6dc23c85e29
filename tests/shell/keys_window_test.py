"""The keyboard in the real window: with Settings open, the keys typed on the
X server's keyboard stay in the dialog, and closing it with Escape gives the
focus back to the button that opened it. pelto-gui over the scripted daemon,
driven through WebKitWebDriver under Xvfb; the keys go through XTEST, as a
user's would.

    keys_window_test.py <pelto-gui> <fake-daemon> <artifact folder>

Runs inside a private X server and D-Bus session (see keys_window_test.sh)."""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from checks import check  # noqa: E402
from theme_window_test import drive, shot, started  # noqa: E402
from x11 import XK_ESCAPE, XK_RETURN, XK_SHIFT_L, XK_TAB  # noqa: E402

TABS = 30

# Where the focus is: inside the open dialog or not, and what it is.
FOCUS = """
const el = document.activeElement;
const dialog = document.querySelector('[role=dialog]');
return [dialog !== null && dialog.contains(el),
        el ? el.tagName + ' ' + (el.getAttribute('aria-label') || el.textContent.trim()).slice(0, 40) : ''];
"""

SETTINGS_OPEN = "return document.querySelector('[role=dialog][aria-label=Settings]') !== null"
SETTINGS_BUTTON = "document.querySelector('.toolbar [aria-label=Settings]')"


def escape_gives_the_focus_back(s, display, window):
    """Enter on the toolbar's Settings button opens Settings; Escape closes it
    and leaves the focus on that button, so the next Enter opens it again."""
    s.wait_for("return document.querySelector('.status-pill')?.textContent.includes('Running')", 60)
    s.run(SETTINGS_BUTTON + ".focus()")
    display.key(XK_RETURN, window=window)
    s.wait_for(SETTINGS_OPEN, 20)
    time.sleep(0.5)
    inside, what = s.run(FOCUS)
    check("Enter on the Settings button opens Settings with the focus inside", inside, what)
    display.key(XK_ESCAPE)
    s.wait_for("return document.querySelector('[role=dialog]') === null", 20)
    time.sleep(0.3)
    back = s.run("return document.activeElement === " + SETTINGS_BUTTON)
    check("Escape closes Settings and leaves the focus on the button that opened it", back,
          s.run(FOCUS)[1])
    display.key(XK_RETURN)
    check("Enter there opens Settings again", s.wait_for(SETTINGS_OPEN, 20))
    display.key(XK_ESCAPE)
    s.wait_for("return document.querySelector('[role=dialog]') === null", 20)


def settings_holds_the_keys(s, display, window, requests):
    s.wait_for("return document.querySelector('.status-pill')?.textContent.includes('Running')", 60)
    s.run("document.querySelector('.toolbar .btn.icon').click()")
    s.wait_for(SETTINGS_OPEN, 20)
    time.sleep(0.5)
    outside = []
    for modifiers in ((), (XK_SHIFT_L,)):
        for i in range(TABS):
            # the window takes the keyboard focus before the first key
            display.key(XK_TAB, modifiers, window=window if not (i or modifiers) else None)
            inside, what = s.run(FOCUS)
            if not inside:
                outside.append(f"{'Shift+' if modifiers else ''}Tab #{i + 1}: {what}")
    check(f"{TABS} Tabs and {TABS} Shift+Tabs keep the focus in Settings", not outside,
          "; ".join(outside[:5]))
    shot(display, window, "keys-settings-tabs.png")

    # Ten Tabs from the first field, then Enter: whatever it does happens in the
    # dialog; the page behind (the toolbar's Stop) never gets it.
    s.run("document.querySelector('[role=dialog] .snav-item, [role=dialog] button').focus()")
    for _ in range(10):
        display.key(XK_TAB)
    inside, what = s.run(FOCUS)
    check("after ten Tabs the focus is in Settings", inside, what)
    if "Add path" not in what:  # there Enter would open the folder picker
        display.key(XK_RETURN)
    time.sleep(1.0)
    with open(requests) if os.path.exists(requests) else open(os.devnull) as f:
        sent = [line for line in f if '"shutdown"' in line]
    check("Enter never reaches the toolbar behind the dialog", not sent, "".join(sent[:2]))
    check("the daemon is still shown running",
          "Running" in s.run("return document.querySelector('.status-pill').textContent"))


def settings_session(driver, display, requests):
    s = started(driver)
    window = display.find("Pelto")
    escape_gives_the_focus_back(s, display, window)
    settings_holds_the_keys(s, display, window, requests)
    s.delete()


def main():
    return drive("pelto-keys-", settings_session)


if __name__ == "__main__":
    sys.exit(main())
