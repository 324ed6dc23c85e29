"""The page's form controls as WebKitGTK draws them in the real window, in
both themes: pelto-gui over the scripted daemon, driven through
WebKitWebDriver under Xvfb, with the colours read from the screen (the X
server's copy of the window), not from the page's computed styles.

    theme_window_test.py <pelto-gui> <fake-daemon> <artifact folder>

Runs inside a private X server and D-Bus session (see theme_window_test.sh)."""

import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from checks import check, exit_status  # noqa: E402
from webdriver import Driver, WebDriverError  # noqa: E402
from x11 import XK_ESCAPE, XK_SPACE, Display  # noqa: E402

APP, FAKE_DAEMON, ARTIFACTS = sys.argv[1], sys.argv[2], sys.argv[3]

# The theme's colours: a table's select on --bg-3, a view's field on --bg.
THEMES = {
    "dark": {"select": 0x1F2030, "field": 0x16161E},
    "light": {"select": 0xECEEF3, "field": 0xFFFFFF},
}
# How far, per channel, a colour read from the screen may be from the theme's.
TOLERANCE = 6


def channels(rgb):
    return (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF


def near(got, want):
    return got is not None and all(abs(a - b) <= TOLERANCE for a, b in zip(channels(got), channels(want)))


# One caught mail with an HTML body that sets no colours of its own.
MAIL = {"id": 1, "from": "orders@shop.test", "to": ["ann@example.test"], "subject": "Order #2",
        "received_at": "2026-12-17T10:00:00Z", "received_ms": 1797501600000, "size": 120}
MAIL_HTML = "<p>Thank you, Ann.</p>"
WHITE = 0xFFFFFF


def start_daemon(work, log=None):
    """The scripted daemon with a Laravel site (a PHP and a Node select) and
    the settings;
    with `log`, the file it writes each request it receives to."""
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "run"), exist_ok=True)

    def ok(data):
        return {"reply": {"ok": True, "error": None, "data": data}}

    site = {"name": "shop", "hostname": "shop.test", "path": "/srv/shop", "document_root": "/srv/shop/public",
            "driver": "laravel", "php": "8.3", "secure": False, "kind": "parked"}
    scenario = {"commands": {
        "status": ok({"status": {"version": "1.12.4", "tld": "test", "http_port": 80, "https_port": 443,
                                 "dns_port": 53, "site_count": 1, "services": []}}),
        "list_sites": ok({"sites": [site, dict(site, name="crm", hostname="crm.test", path="/srv/crm",
                                                document_root="/srv/crm", driver="proxy",
                                                proxy_to="http://127.0.0.1:8080", docker=True,
                                                docker_id="3f9c2a1b7d4e", docker_running=True)]}),
        "php_version_list": ok({"php_versions": [{"major": "8.3", "installed": True, "version": "8.3.14"}]}),
        "get_settings": ok({"settings": {"tld": "test", "default_php": "8.3", "auto_start": False,
                                         "http_port": 80, "https_port": 443, "dns_port": 53,
                                         "mail_enabled": True, "mail_port": 1025,
                                         "parked": ["/srv"], "php_versions": ["8.3", "8.2", "8.1"]}}),
        # three majors, so that a Node select's popup list has rows besides the chosen one
        "node_list": ok({"nodes": [{"major": m, "installed": True, "version": f"{m}.11.0"}
                                   for m in ("22", "20", "18")]}),
        "dev_list": ok({"dev_sites": []}),
        "tunnel_list": ok({"tunnels": []}),
        "mail_list": ok({"mail": [MAIL]}),
        "mail_get": ok({"mail_message": dict(MAIL, raw="", text=None, html=MAIL_HTML)}),
    }}
    path = os.path.join(work, "scenario.json")
    with open(path, "w") as f:
        json.dump(scenario, f)
    logging = ["--log", log] if log else []
    daemon = subprocess.Popen([FAKE_DAEMON, "--scenario", path, "--die-with-parent", *logging],
                              env=dict(os.environ, PELTO_HOME=home), stdout=subprocess.PIPE, text=True)
    check("fake daemon ready", daemon.stdout.readline().strip() == "ready")
    os.environ["PELTO_HOME"] = home  # the driver hands its environment to the application
    return daemon


# A point of the element's own background: inside its border, left of its
# text, halfway down; in the page's coordinates.
BACKGROUND_POINT = """
const el = document.querySelector(arguments[0]);
if (!el) return null;
el.scrollIntoView({block: 'center'});
const r = el.getBoundingClientRect();
return [Math.round(r.left + 3), Math.round(r.top + r.height / 2)];
"""


def read_colour(s, display, window, selector):
    """The colour on the screen at the background point of `selector`."""
    s.wait_for(f"return document.querySelector({json.dumps(selector)}) !== null", 60)
    point = s.run(BACKGROUND_POINT, selector)
    time.sleep(0.6)  # let the scrolled page be painted
    return display.pixel(window, point[0], point[1]) if point else None


# A point of the mail frame's page away from the message's text.
FRAME_POINT = """
const r = document.querySelector('iframe').getBoundingClientRect();
return [Math.round(r.right - 12), Math.round(r.bottom - 12)];
"""


# The right end of a number field, where the engine draws its spin buttons.
SPIN_BOX = """
const r = document.querySelector('input[type=number]').getBoundingClientRect();
return [Math.round(r.right - 30), Math.round(r.top + 4), Math.round(r.right - 4), Math.round(r.bottom - 4)];
"""


def luminance(rgb):
    r, g, b = channels(rgb)
    return (299 * r + 587 * g + 114 * b) // 1000


def light_share(s, display, window):
    """The share of near-white pixels in the spin buttons' corner of the number field."""
    left, top, right, bottom = s.run(SPIN_BOX)
    values = [luminance(display.pixel(window, x, y) or 0)
              for x in range(left, right) for y in range(top, bottom)]
    return sum(v > 200 for v in values) / len(values)


# The height of each driver badge in the Sites table.
BADGE_HEIGHTS = """
return [...document.querySelectorAll('table.sites .badge')].map((b) => [b.textContent, b.getBoundingClientRect().height]);
"""


def narrow_badges(driver, s, display, window):
    """In the smallest window each driver badge (the emoji of the docker one too) stays one line."""
    driver.request("POST", s.path + "/window/rect", {"width": 820, "height": 600})
    s.wait_for("return innerWidth === 820", 20)
    time.sleep(0.6)
    for text, height in s.run(BADGE_HEIGHTS):
        check(f"820px: the badge {text!r} is one line", height < 24, f"{height}px high")
    shot(display, window, "theme-dark-sites-820.png")


# The popup list of a select is GTK's, drawn in its own window: dark or light
# as GTK is told by the page, read as the middle brightness of its pixels.
POPUP_LUMINANCE = {"dark": (0, 110), "light": (170, 256)}


def popup_luminance(s, display, window, selector, name):
    """Opens the select's popup list from the keyboard and gives the median
    brightness of a grid of its pixels (None when no popup opened)."""
    s.run("const el = document.querySelector(arguments[0]); el.scrollIntoView({block: 'center'}); el.focus();",
          selector)
    before = {p[0] for p in display.popups()}
    display.key(XK_SPACE, window=window)
    deadline, opened = time.time() + 10, []
    while not opened and time.time() < deadline:
        time.sleep(0.3)
        opened = display.popups(exclude=before)
    if not opened:
        return None
    time.sleep(0.6)  # let it be painted
    popup, _, _, width, height = opened[0]
    values = sorted(luminance(display.pixel(popup, x, y) or 0)
                    for x in range(2, width - 2, max(1, width // 12))
                    for y in range(2, height - 2, max(1, height // 12)))
    shot(display, popup, name)
    display.key(XK_ESCAPE)
    return values[len(values) // 2]


def started(driver, theme=None):
    """A session of the application; with `theme`, the theme stored first by a run
    before it, as the Settings dialog stores it (the page may not reload itself)."""
    s = driver.session(APP, ["--automation"])
    s.wait_for("return document.readyState === 'complete' && !document.getElementById('splash')", 60)
    if theme is None:
        return s
    s.run("localStorage.setItem('pelto-theme', arguments[0])", theme)
    s.delete()
    return started(driver)


def themes(driver, display):
    for theme, want in THEMES.items():
        s = started(driver, theme)
        window = display.find("Pelto")
        s.wait_for("return document.querySelector('table.sites select') !== null", 60)
        time.sleep(1.0)
        got = read_colour(s, display, window, "table.sites select")
        check(f"{theme}: a Sites select is drawn on the theme's colour", near(got, want["select"]),
              f"#{got or 0:06x}, want #{want['select']:06x}")
        shot(display, window, f"theme-{theme}-sites.png")
        low, high = POPUP_LUMINANCE[theme]
        got = popup_luminance(s, display, window, "table.sites select[aria-label^='Node version']",
                              f"theme-{theme}-popup.png")
        check(f"{theme} on a light desktop: a select's popup list is drawn {theme}",
              got is not None and low <= got < high, f"median brightness {got}")
        if theme == "dark":
            narrow_badges(driver, s, display, window)

        s.run("[...document.querySelectorAll('.nav-item')].find((b) => b.textContent.includes('Tools')).click()")
        got = read_colour(s, display, window, "input[type=number]")
        check(f"{theme}: a number field is drawn on the theme's colour", near(got, want["field"]),
              f"#{got or 0:06x}, want #{want['field']:06x}")
        if theme == "dark":
            # only the arrows are light, not the buttons' face
            share = light_share(s, display, window)
            check("dark: the number field's spin buttons are dark", share < 0.1, f"{share:.0%} near white")
        shot(display, window, f"theme-{theme}-tools.png")

        # An HTML mail is drawn as mail is, on white, in either theme.
        s.run("[...document.querySelectorAll('.nav-item')].find((b) => b.textContent.includes('Mail')).click()")
        s.wait_for("return document.querySelector('button.item') !== null", 60)
        s.run("document.querySelector('button.item').click()")
        s.wait_for("return document.querySelector('iframe') !== null", 60)
        time.sleep(1.0)
        x, y = s.run(FRAME_POINT)
        got = display.pixel(window, x, y)
        check(f"{theme}: an HTML mail is drawn on white", near(got, WHITE), f"#{got or 0:06x}")
        shot(display, window, f"theme-{theme}-mail.png")
        s.delete()


def shot(display, window, name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    with open(path, "wb") as f:
        f.write(display.capture_png(window))
    print(f"screenshot: {path}")


def drive(prefix, body):
    """Runs `body(driver, display, requests)` against the scripted daemon in a
    fresh temporary folder (`requests`: the file of the requests it received)
    and gives the exit status of the checks."""
    work = tempfile.mkdtemp(prefix=prefix)
    os.environ["XDG_DATA_HOME"] = os.path.join(work, "data")
    os.environ["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    requests = os.path.join(work, "requests.log")
    daemon = start_daemon(work, requests)
    log = open(os.path.join(work, "driver.log"), "w")
    driver = Driver(log)
    display = Display()
    try:
        body(driver, display, requests)
    except (WebDriverError, RuntimeError) as e:
        check("driven window", False, e)
    finally:
        display.close()
        driver.stop()
        daemon.terminate()
    return exit_status(f"driver log: {log.name}")


def window_and_themes(driver, display, _requests):
    s = started(driver)
    window = display.find("Pelto")
    size, inner = display.size(window), s.run("return [innerWidth, innerHeight]")
    # the page fills the window: page and screen coordinates agree
    check("the page fills the window", list(size) == inner, f"window {size}, page {inner}")
    s.delete()
    themes(driver, display)


def main():
    return drive("pelto-theme-", window_and_themes)


if __name__ == "__main__":
    sys.exit(main())
