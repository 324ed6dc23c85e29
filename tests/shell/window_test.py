"""End-to-end test of the real window: WebKitGTK under Xvfb, driven through
WebKitWebDriver and plain X11 requests.

    window_test.py <application> <artifact folder>          the fixture application
    window_test.py <application> <artifact folder> --smoke  pelto-gui with its own page

Runs inside a private X server and D-Bus session (see window_test.sh)."""

import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Driver, WebDriverError  # noqa: E402
from x11 import Display  # noqa: E402

APP, ARTIFACTS = sys.argv[1], sys.argv[2]
SMOKE = "--smoke" in sys.argv[3:]
failures = []


def check(name, ok, detail=""):
    print(("ok     " if ok else "FAILED ") + name + ("" if ok else f": {detail}"), flush=True)
    if not ok:
        failures.append(name)


# A page call through the page's own transport, answered as {"ok":…}.
INVOKE = """
const [cmd, args, done] = arguments;
window.invoke(cmd, args).then(
  (value) => done({resolved: true, value}),
  (error) => done({resolved: false, type: typeof error, error}));
"""

POST_RAW = """
const [text, done] = arguments;
window.webkit.messageHandlers.pelto.postMessage(text).then((t) => done(JSON.parse(t)), (e) => done({thrown: String(e)}));
"""


def save_screenshot(name):
    """The window as it is on the screen, read from the X server. (WebKitGTK's
    WebDriver screenshot of a page drawn without compositing waits for the
    page's next paint, which an idle page never makes.)"""
    display = Display()
    os.makedirs(ARTIFACTS, exist_ok=True)
    shot = os.path.join(ARTIFACTS, name)
    try:
        with open(shot, "wb") as f:
            f.write(display.capture_png(display.find("Pelto")))
    finally:
        display.close()
    print(f"screenshot: {shot}")


def wait_status(path, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path) and open(path).read().strip():
            return open(path).read().strip()
        time.sleep(0.1)
    return None


def driven_window(driver, wrapper, status_file):
    s = driver.session(wrapper, ["--automation"])
    s.wait_for("return document.body && document.body.dataset.ready === '1'")

    # The page renders from the asset table.
    check("title", s.title() == "Pelto", s.title())
    check("start address", s.url().startswith("pelto://localhost/"), s.url())
    check("module script ran", s.run("return document.querySelector('#app h1')?.textContent")
          == "Fixture page ready")
    check("inline style applies",
          s.run("return getComputedStyle(document.getElementById('splash')).color")
          == "rgb(192, 202, 245)")

    # Fonts and headers.
    font = s.run_async("""
      const done = arguments[0];
      document.fonts.load('16px "Fixture Mono"').then(() => done(
        [...document.fonts].filter((f) => f.family.includes('Fixture Mono')).map((f) => f.status)));
    """)
    check("font loads", font == ["loaded"], font)
    time.sleep(0.5)
    save_screenshot("shell-window.png")
    check("page laid out", s.run(
        "const r = document.querySelector('#app h1').getBoundingClientRect(); return [r.width > 0, r.height > 0]")
        == [True, True])
    heads = s.run_async("""
      const done = arguments[0];
      Promise.all(['/assets/app.js', '/assets/app.css', '/assets/fixture-mono.woff2', '/', '/nowhere',
                   '/assets/missing.js']
        .map((p) => fetch(p).then((r) => [p, r.status, r.headers.get('content-type'),
                                          r.headers.get('content-security-policy')])))
        .then(done, (e) => done(String(e)));
    """)
    types = {p: [status, t] for p, status, t, _ in heads} if isinstance(heads, list) else heads
    check("content types, and no document for a path the page does not have", types == {
        "/assets/app.js": [200, "text/javascript; charset=utf-8"],
        "/assets/app.css": [200, "text/css; charset=utf-8"],
        "/assets/fixture-mono.woff2": [200, "font/woff2"],
        "/": [200, "text/html; charset=utf-8"],
        "/nowhere": [404, "text/plain; charset=utf-8"],
        "/assets/missing.js": [404, "text/plain; charset=utf-8"]}, types)
    check("policy header sent", isinstance(heads, list) and all(
        c and "default-src 'self'" in c for _, _, _, c in heads), heads)
    check("inline script refused by the policy", s.run("""
      const el = document.createElement('script');
      el.textContent = 'window.inlineRan = true';
      document.head.append(el);
      return window.inlineRan === undefined;"""))

    # Calls and their answers.
    cases = [
        ("echo", {"a": [1, "x"], "b": None}, {"resolved": True, "value": {"a": [1, "x"], "b": None}}),
        # The answer crosses as text: every character, and a large one whole.
        ("echo", {"t": "Grüße € \U0001d11e \u2028 \\\" \u0001"},
         {"resolved": True, "value": {"t": "Grüße € \U0001d11e \u2028 \\\" \u0001"}}),
        ("echo", {"t": "ä" * (1 << 21)}, {"resolved": True, "value": {"t": "ä" * (1 << 21)}}),
        ("fail", {"text": "daemon unreachable: io: Connection refused (os error 111)"},
         {"resolved": False, "type": "string",
          "error": "daemon unreachable: io: Connection refused (os error 111)"}),
        ("list_sites ", {}, {"resolved": False, "type": "string", "error": "Command list_sites  not found"}),
        ("plugin:app|version", {}, {"resolved": True, "value": "1.12.4"}),
        ("plugin:updater|download", {}, {"resolved": False, "type": "string",
                                         "error": "Command plugin:updater|download not allowed"}),
    ]
    for cmd, args, want in cases:
        got = s.run_async(INVOKE, cmd, args)
        check(f"call {cmd!r}", got == want, str(got)[:400])
    got = s.run_async(POST_RAW, "not json")
    check("malformed message", got == {"ok": False, "error": "invalid call: the message is not JSON"}, got)
    got = s.run_async("""
      const done = arguments[0];
      Promise.all([1, 2, 3, 4, 5].map((n) => window.invoke('echo', {n}))).then(done);""")
    check("overlapping calls", got == [{"n": n} for n in range(1, 6)], got)

    # Nothing from elsewhere: no navigation away, no new window, no caller in a foreign frame.
    s.run("window.open('http://127.0.0.1:9/popup'); location.href = 'http://127.0.0.1:9/away';")
    time.sleep(1.5)
    check("navigation to another origin refused", s.url().startswith("pelto://localhost/"), s.url())
    check("page still alive after refused navigation", s.run("return !!window.invoke"))
    frame = s.run("""
      const f = document.createElement('iframe');
      f.setAttribute('sandbox', 'allow-scripts');
      f.srcdoc = '<p>foreign</p>';
      document.body.append(f);
      return f;""")
    time.sleep(0.5)
    s.switch_to_frame(frame)
    got = s.run_async("""
      const done = arguments[0];
      try {
        const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pelto;
        if (!h) { done({refused: 'no handler'}); return; }
        h.postMessage(JSON.stringify({cmd: 'echo', args: {x: 1}}))
          .then((t) => done(JSON.parse(t)), (e) => done({refused: String(e)}));
      } catch (e) { done({refused: String(e)}); }
    """)
    s.switch_to_parent()
    check("call from a document of another origin refused",
          "refused" in got or got.get("ok") is False, got)

    # A frame of our own origin reaches the bridge neither through the
    # document's events nor through the page's own transport.
    same = s.run("""
      const f = document.createElement('iframe');
      f.srcdoc = '<p>same origin</p>';
      document.body.append(f);
      return f;""")
    time.sleep(0.5)
    s.switch_to_frame(same)
    got = s.run_async("""
      const done = arguments[0];
      const top = window.parent;
      const seen = [];
      top.document.addEventListener('pelto-bridge-reply', (e) => seen.push(e.detail));
      top.document.dispatchEvent(new top.CustomEvent('pelto-bridge-call',
        {detail: JSON.stringify({id: 1, text: JSON.stringify({cmd: 'echo', args: {via: 'event'}})})}));
      top.webkit.messageHandlers.pelto.postMessage(JSON.stringify({cmd: 'echo', args: {via: 'api'}}))
        .then((t) => JSON.parse(t), (e) => ({thrown: String(e)}))
        .then((api) => setTimeout(() => done({api, seen}), 500));
    """)
    s.switch_to_parent()
    check("same-origin frame gets nothing from the bridge",
          isinstance(got, dict) and got.get("seen") == [] and got.get("api") ==
          {"ok": False, "error": "calls are accepted only from the Pelto page"}, got)
    s.run("document.querySelectorAll('iframe').forEach((f) => f.remove())")
    got = s.run_async(INVOKE, "echo", {"after": "frames"})
    check("calls answered again once the frames are gone",
          got == {"resolved": True, "value": {"after": "frames"}}, got)
    # A sandboxed inline frame, as the mail view shows a message in, is of no
    # origin the page's function can be reached from: the page's calls go on.
    s.run("""
      const f = document.createElement('iframe');
      f.setAttribute('sandbox', '');
      f.srcdoc = '<p>a message</p><iframe srcdoc="<p>inner</p>"></iframe>';
      document.body.append(f);""")
    time.sleep(0.5)
    got = s.run_async(INVOKE, "echo", {"beside": "sandboxed frame"})
    check("calls answered beside a sandboxed frame",
          got == {"resolved": True, "value": {"beside": "sandboxed frame"}}, got)
    s.run("document.querySelectorAll('iframe').forEach((f) => f.remove())")

    # A link in a message's HTML, clicked, leaves the frame where it was: to
    # our own origin (the page's document, a relative path) as to the web.
    mail = s.run("""
      const f = document.createElement('iframe');
      f.setAttribute('sandbox', '');
      f.srcdoc = '<a id="own" href="pelto://localhost/index.html">own</a> ' +
        '<a id="relative" href="help">relative</a> <a id="web" href="http://127.0.0.1:9/">web</a>';
      window.mailLoads = 0;
      f.addEventListener('load', () => window.mailLoads++);
      document.body.append(f);
      return f;""")
    s.wait_for("return window.mailLoads === 1")
    for link in ("own", "relative", "web"):
        s.switch_to_frame(mail)
        s.click(s.find("#" + link))
        s.switch_to_parent()
        time.sleep(1.0)
        loads = s.run("return window.mailLoads")
        check(f"mail frame stays put on a click on the {link} link", loads == 1, loads)
    s.run("document.querySelectorAll('iframe').forEach((f) => f.remove())")

    # A message is read whole: a NUL cuts nothing off, it is refused.
    got = s.run_async(POST_RAW, '{"cmd":"echo","args":{"x":1}}\u0000{"cmd":"fail","args":{}}')
    check("message holding a NUL refused",
          got == {"ok": False, "error": "invalid call: the message holds a NUL byte"}, got)

    # The main frame never leaves the page for an empty or inline document.
    for target in ("about:blank", "about:srcdoc"):
        s.run("window.pageKept = true; location.href = arguments[0]", target)
        time.sleep(1.5)
        s.wait_for("return document.body && document.body.dataset.ready === '1'")
        check(f"main frame kept off {target}", s.url().startswith("pelto://localhost/"), s.url())
        check(f"page still alive after {target}", s.run("return !!window.invoke"))
        check(f"page back as it was after {target}", s.run("return window.pageKept === true"))

    # Storage that the next start must find.
    s.run("localStorage.setItem('pelto-theme', 'light')")

    # Ctrl+Q ends the process with status 0, even with a call pending.
    s.run("window.invoke('never', {}); return 1")
    display = Display()
    win = display.find("Pelto")
    check("window mapped", display.wait_viewable(win, True))
    display.ctrl_key("q", win)
    status = wait_status(status_file)
    check("Ctrl+Q quits with status 0 while a call is pending", status == "0", status)
    s.delete()


def storage_survives(driver, wrapper, status_file):
    s = driver.session(wrapper, ["--automation"])
    s.wait_for("return document.body && document.body.dataset.ready === '1'")
    got = s.run("return localStorage.getItem('pelto-theme')")
    check("local storage persists across runs", got == "light", got)
    s.delete()
    check("ending the session ends the driven instance", wait_status(status_file) == "0")


def app_pids():
    """Processes running the application under test."""
    pids = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode()
        except (OSError, ValueError):
            continue
        if entry.isdigit() and argv0 == APP:
            pids.append(int(entry))
    return pids


def children(parent, prefix=""):
    """The processes started by `parent` whose name begins with `prefix`."""
    out = set()
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)
            comm = open(f"/proc/{entry}/comm").read().strip()
        except OSError:
            continue
        if int(fields[1].split()[1]) == parent and comm.startswith(prefix):
            out.add(int(entry))
    return out


def relaunch(driver, wrapper, status_file):
    """plugin:process|restart replaces the process with a fresh start of itself."""
    s = driver.session(wrapper, ["--automation"])
    s.wait_for("return document.body && document.body.dataset.ready === '1'")
    pids = app_pids()
    check("one instance running", len(pids) == 1, pids)
    pid = pids[0]
    before = children(pid)
    try:
        s.run("window.invoke('plugin:process|restart', {}); return 1")
    except WebDriverError:
        pass  # the process is replaced before the driver hears back
    deadline = time.time() + 30
    after = set()
    while time.time() < deadline:
        after = children(pid)
        if children(pid, "WebKitWebProc") and not after & before:
            break
        time.sleep(0.2)
    check("relaunch: same process, fresh helpers, none of the old ones left",
          app_pids() == [pid] and after and not after & before, (before, after))
    check("relaunch keeps the process (no exit)", not os.path.exists(status_file))
    display = Display()
    win = display.find("Pelto")
    check("relaunched window shown", display.wait_viewable(win, True))
    time.sleep(1.5)
    display.ctrl_key("q", win)
    check("relaunched instance quits with status 0", wait_status(status_file) == "0")
    s.delete()


def single_instance_and_close(env):
    """Close hides; the process lives; a second start shows the window again."""
    display = Display()
    first = subprocess.Popen([APP], env=env)
    try:
        win = display.find("Pelto")
        check("window shown at start", display.wait_viewable(win, True))
        info = subprocess.run(["xwininfo", "-id", str(win)], capture_output=True, text=True).stdout
        geometry = re.search(r"-geometry (\d+)x(\d+)\+(\d+)\+(\d+)", info)
        screen = re.search(r"(\d+)x(\d+)", subprocess.run(
            ["xwininfo", "-root"], capture_output=True, text=True).stdout.split("-geometry")[1])
        if geometry and screen:
            w, h, x, y = map(int, geometry.groups())
            sw, sh = map(int, screen.groups())
            check("window is 1100 x 720", (w, h) == (1100, 720), (w, h))
            check("window is centred", (abs(x - (sw - w) // 2) <= 1, abs(y - (sh - h) // 2) <= 1) == (True, True),
                  (x, y, sw, sh))
        else:
            check("window geometry", False, info)
        hints = subprocess.run(["xprop", "-id", str(win), "WM_NORMAL_HINTS"], capture_output=True,
                               text=True).stdout
        check("window at least 820 x 520", "minimum size: 820 by 520" in hints, hints)
        display.request_close(win)
        check("close request hides the window", display.wait_viewable(win, False))
        time.sleep(0.5)
        check("process keeps running after close", first.poll() is None, first.poll())
        second = subprocess.run([APP], env=env, timeout=30)
        check("second start ends at once with status 0", second.returncode == 0, second.returncode)
        check("second start shows the running window", display.wait_viewable(win, True))
        display.ctrl_key("w", win)
        check("Ctrl+W hides the window", display.wait_viewable(win, False))
        check("process keeps running after Ctrl+W", first.poll() is None, first.poll())
        subprocess.run([APP], env=env, timeout=30)
        check("shown again", display.wait_viewable(win, True))
        time.sleep(0.5)
        display.ctrl_key("q", win)
        try:
            code = first.wait(15)
        except subprocess.TimeoutExpired:
            code = None
        check("Ctrl+Q quits with status 0", code == 0, code)
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()


def gdbus(*args):
    out = subprocess.run(["gdbus", "call", "--session", *args], capture_output=True, text=True,
                         timeout=20)
    return out.stdout + out.stderr


def tray_status_notifier(env, watcher_binary):
    """With a StatusNotifier host on the bus the tray is an item with a dbusmenu."""
    display = Display()
    watcher = subprocess.Popen([watcher_binary], stdout=subprocess.PIPE, text=True)
    app = None
    try:
        check("watcher ready", watcher.stdout.readline().strip() == "ready")
        app = subprocess.Popen([APP], env=env)
        line = watcher.stdout.readline().strip()
        service = line.removeprefix("registered ")
        check("item registers with the watcher",
              service == f"org.kde.StatusNotifierItem-{app.pid}-1", line)
        item = ["--dest", service, "--object-path", "/StatusNotifierItem"]
        props = gdbus(*item, "--method", "org.freedesktop.DBus.Properties.GetAll",
                      "org.kde.StatusNotifierItem")
        for want in ("'ToolTip': <('', @a(iiay) [], 'Pelto', '')>", "'Id': <'pelto-tray'>",
                     "'Menu': <objectpath '/MenuBar'>", "'ItemIsMenu': <false>", "[(44, 44, "):
            check(f"item property {want}", want in props, props[:400])

        win = display.find("Pelto")
        display.request_close(win)
        check("hidden before Activate", display.wait_viewable(win, False))
        gdbus(*item, "--method", "org.kde.StatusNotifierItem.Activate", "0", "0")
        check("Activate (left click) shows the window", display.wait_viewable(win, True))
        gdbus(*item, "--method", "org.kde.StatusNotifierItem.SecondaryActivate", "0", "0")
        display.request_close(win)
        display.wait_viewable(win, False)
        gdbus(*item, "--method", "org.kde.StatusNotifierItem.ContextMenu", "0", "0")
        time.sleep(0.5)
        check("ContextMenu does not show the window", not display.viewable(win))

        menu = ["--dest", service, "--object-path", "/MenuBar"]
        layout = gdbus(*menu, "--method", "com.canonical.dbusmenu.GetLayout", "0", "int32 -1", "[]")
        entries = re.findall(r"<\((\d+), \{([^}]*)\}", layout)
        kinds = [("separator" if "separator" in p else re.search(r"'label': <'([^']*)'>", p).group(1))
                 for _, p in entries]
        check("menu is Open Pelto, separator, Quit Pelto",
              kinds == ["Open Pelto", "separator", "Quit Pelto"], layout)
        ids = {k: i for (i, _), k in zip(entries, kinds)}
        click = lambda k: gdbus(*menu, "--method", "com.canonical.dbusmenu.Event", ids[k],
                                "clicked", "<0>", "0")
        click("Open Pelto")
        check("Open Pelto shows the window", display.wait_viewable(win, True))
        display.request_close(win)
        display.wait_viewable(win, False)
        click("Quit Pelto")
        try:
            code = app.wait(15)
        except subprocess.TimeoutExpired:
            code = None
        check("Quit Pelto ends the process with status 0 while hidden", code == 0, code)
    except (KeyError, AttributeError) as e:
        check("tray menu", False, repr(e))
    finally:
        for p in (app, watcher):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()


def start_fake_daemon(binary, work):
    """The scripted daemon with two sites, under a PELTO_HOME of its own."""
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "run"), exist_ok=True)
    sites = [{"name": n, "hostname": f"{n}.test", "path": f"/srv/{n}", "document_root": f"/srv/{n}",
              "driver": "laravel", "php": "8.3", "secure": False, "kind": "parked"}
             for n in ("alpha", "beta")]
    scenario = os.path.join(work, "scenario.json")
    with open(scenario, "w") as f:
        json.dump({"commands": {"list_sites": {"reply": {"ok": True, "error": None,
                                                         "data": {"sites": sites}}}}}, f)
    daemon = subprocess.Popen([binary, "--scenario", scenario, "--die-with-parent"],
                              env=dict(os.environ, PELTO_HOME=home), stdout=subprocess.PIPE, text=True)
    check("fake daemon ready", daemon.stdout.readline().strip() == "ready")
    os.environ["PELTO_HOME"] = home  # the driver hands its environment to the application
    return daemon


def app_smoke(driver, wrapper, daemon):
    """pelto-gui itself: its embedded page renders and its bridge answers."""
    s = driver.session(wrapper, ["--automation"])
    s.wait_for("return document.readyState === 'complete' && !document.getElementById('splash')")
    time.sleep(1.5)  # let the first frames after the splash be painted
    check("title", s.title() == "Pelto", s.title())
    check("start address", s.url().startswith("pelto://localhost/"), s.url())
    save_screenshot("pelto-gui.png")
    for cmd, want in (("no_such_command", {"ok": False, "error": "Command no_such_command not found"}),
                      ("plugin:app|version", {"ok": True, "value": "1.12.4"})):
        got = s.run_async(POST_RAW, f'{{"cmd":"{cmd}","args":{{}}}}')
        check(f"call {cmd}", got == want, got)
    if daemon is not None:
        got = s.run_async(POST_RAW, '{"cmd":"list_sites","args":{}}')
        names = [x.get("name") for x in got.get("value", [])] if got.get("ok") else got
        check("list_sites answers the daemon's sites", names == ["alpha", "beta"], got)
        daemon.terminate()
        daemon.wait()
    else:
        print("skipped: list_sites against the fake daemon (no fake-daemon in this build)")
    s.delete()


def main():
    work = tempfile.mkdtemp(prefix="pelto-window-")
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    os.environ.update(env)
    status_file = os.path.join(work, "status")
    wrapper = os.path.join(work, "app.sh")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\n"{APP}" "$@"\necho $? > "{status_file}"\n')
    os.chmod(wrapper, 0o755)

    # Without a display the start fails with status 101.
    bare = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([APP], env=bare, capture_output=True, text=True, timeout=30)
    check("no display: status 101", run.returncode == 101, run.returncode)
    check("no display: message", run.stderr.startswith("error while running Pelto GUI: "), run.stderr)

    log = open(os.path.join(work, "driver.log"), "w")
    fake = os.environ.get("PELTO_FAKE_DAEMON")
    daemon = start_fake_daemon(fake, work) if SMOKE and fake else None
    driver = Driver(log)
    if SMOKE:
        try:
            app_smoke(driver, wrapper, daemon)
        except (WebDriverError, RuntimeError) as e:
            check("driven window", False, e)
        finally:
            driver.stop()
        return 1 if failures else 0
    try:
        driven_window(driver, wrapper, status_file)
        os.remove(status_file)
        storage_survives(driver, wrapper, status_file)
        os.remove(status_file)
        relaunch(driver, wrapper, status_file)
    except (WebDriverError, RuntimeError) as e:
        check("driven window", False, e)
    finally:
        driver.stop()
    single_instance_and_close(env)
    watcher = os.environ.get("PELTO_SNI_WATCHER")
    if watcher:
        tray_status_notifier(env, watcher)
    else:
        check("tray test: PELTO_SNI_WATCHER names the watcher fixture", False)

    if failures:
        print(f"{len(failures)} check(s) failed; driver log: {log.name}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
