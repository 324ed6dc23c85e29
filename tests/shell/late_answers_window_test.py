"""Late answers in the real window: pelto-gui over the scripted daemon with
the demo's sample data, every reply held DELAY_MS before it is sent, driven
through WebKitWebDriver under Xvfb. Views are opened one after the other;
each one's first load waits for its late answer while the page sends nothing
else, long enough for the web engine to let go of the idle script context
its messages arrived in. The program must live through every late answer,
and every view must show the daemon's data once its answer has come; so
must a page reloaded while answers to the page before it still wait.

    late_answers_window_test.py <pelto-gui> <fake-daemon> <artifact folder>

Runs inside a private X server and D-Bus session (see
late_answers_window_test.sh)."""

import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from checks import check, exit_status  # noqa: E402
from webdriver import Driver, WebDriverError  # noqa: E402

APP, FAKE_DAEMON, ARTIFACTS = sys.argv[1], sys.argv[2], sys.argv[3]

# The engine drops a script context that has been idle for 10 s; each reply
# comes later than that.
DELAY_MS = 14000
WAIT_S = 2 * DELAY_MS / 1000 + 20


def delayed(rule):
    """`rule` of the scenario with every reply it can give held DELAY_MS."""
    if not isinstance(rule, dict):
        return rule  # "never", "close": nothing is sent anyway
    rule = dict(rule)
    if "sequence" in rule:
        rule["sequence"] = [delayed(r) for r in rule["sequence"]]
    elif "by" in rule:
        rule["cases"] = {k: delayed(r) for k, r in rule["cases"].items()}
        if "otherwise" in rule:
            rule["otherwise"] = delayed(rule["otherwise"])
    else:
        rule["delay_ms"] = DELAY_MS
    return rule


def data(scenario, cmd):
    return scenario["commands"][cmd]["reply"]["data"]


def markers(scenario):
    """Per view, a text of the daemon's data that it shows once it has it."""
    versions = lambda rows: next(r["version"] for r in rows if r.get("version"))  # noqa: E731
    requests = scenario["commands"]["request_log"]["otherwise"]["reply"]["data"]["requests"]
    return [
        ("Sites", data(scenario, "list_sites")["sites"][0]["hostname"]),
        ("Mail", data(scenario, "mail_list")["mail"][0]["subject"]),
        ("PHP", "PHP " + data(scenario, "php_version_list")["php_versions"][0]["major"]),
        ("Node", versions(data(scenario, "node_list")["nodes"])),
        ("Tunnels", data(scenario, "tunnel_list")["tunnels"][0]["public_host"]),
        ("Requests", requests[0]["path"]),
        ("Webhooks", data(scenario, "hook_list")["hooks"][0]["path"]),
        ("Services", data(scenario, "service_list")["services"][0]["name"]),
        ("Logs", data(scenario, "log_sources")["log_sources"][0]["name"]),
        ("Doctor", data(scenario, "doctor")["doctor"][0]["detail"]),
    ]


def start_daemon(work):
    scenario = json.loads(subprocess.check_output(
        [sys.executable, os.path.join(ROOT, "scripts", "demo-sample.py"), work]))
    late = dict(scenario, commands={k: delayed(r) for k, r in scenario["commands"].items()},
                default=delayed(scenario["default"]))
    path = os.path.join(work, "scenario.json")
    with open(path, "w") as f:
        json.dump(late, f)
    home = os.path.join(work, "home")
    daemon = subprocess.Popen([FAKE_DAEMON, "--scenario", path, "--die-with-parent",
                               "--log", os.path.join(work, "requests.log")],
                              env=dict(os.environ, PELTO_HOME=home), stdout=subprocess.PIPE, text=True)
    check("fake daemon ready", daemon.stdout.readline().strip() == "ready")
    os.environ["PELTO_HOME"] = home  # the driver hands its environment to the application
    return daemon, scenario


def children(parent):
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent:
            out.append(int(entry))
    return out


def lives(pid):
    """Whether the process runs (a crashed one is gone, or a zombie)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


SHOWS = "return document.querySelector('main.content')?.innerText.includes(arguments[0]) ?? false"
OPEN = """
const item = [...document.querySelectorAll('.sidebar .nav-item')]
  .find((b) => b.textContent.trim().endsWith(arguments[0]));
item.click();
return item.classList.contains('active');
"""


def content(s):
    return s.run("return document.querySelector('main.content')?.innerText ?? ''")[:400]


def wait_until_shown(s, marker):
    deadline = time.time() + WAIT_S
    while time.time() < deadline:
        if s.run(SHOWS, marker):
            return True
        time.sleep(0.5)
    return False


def views_with_late_answers(driver, scenario, app):
    s = driver.session(APP, ["--automation"])
    apps = [pid for pid in children(driver.proc.pid) if os.path.realpath(f"/proc/{pid}/exe")
            == os.path.realpath(APP)]
    check("the program's process is found", len(apps) == 1, apps)
    pid = app["pid"] = apps[0] if apps else -1
    s.wait_for("return document.readyState === 'complete' && !document.getElementById('splash')", 60)
    for label, marker in markers(scenario):
        if label != "Sites":
            s.run(OPEN, label)
        shown = wait_until_shown(s, marker)
        check(f"pelto-gui lives through the late answers of {label}", lives(pid))
        check(f"{label} shows the daemon's data once its late answer comes", shown,
              f"{marker!r} not shown; it shows {content(s)!r}")
        if not lives(pid):
            break
    if lives(pid):
        reloaded_while_answers_wait(s, pid, markers(scenario)[:2])
    s.delete()


def reloaded_while_answers_wait(s, pid, shown):
    """The page is reloaded while the first load of a view waits: its late
    answer finds the page that asked gone, and the new page gets its own."""
    (sites, sites_marker), (view, view_marker) = shown
    s.run(OPEN, view)
    time.sleep(1.0)
    s.run("location.reload()")
    s.wait_for("return document.readyState === 'complete' && !document.getElementById('splash')", 60)
    check("after a reload, Sites shows the daemon's data once its late answer comes",
          wait_until_shown(s, sites_marker), f"{sites_marker!r} not shown")
    s.run(OPEN, view)
    check(f"after a reload, {view} shows the daemon's data once its late answer comes",
          wait_until_shown(s, view_marker), f"{view_marker!r} not shown")
    check("pelto-gui lives through the answers to the page before the reload", lives(pid))


def main():
    work = tempfile.mkdtemp(prefix="pelto-late-")
    os.environ["XDG_DATA_HOME"] = os.path.join(work, "data")
    os.environ["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    daemon, scenario = start_daemon(work)
    log = open(os.path.join(work, "driver.log"), "w")
    driver = Driver(log)
    app = {"pid": -1}
    try:
        views_with_late_answers(driver, scenario, app)
    except (WebDriverError, RuntimeError, OSError) as e:
        check("pelto-gui lives", lives(app["pid"]))
        check("driven window", False, e)
    finally:
        driver.stop()
        daemon.terminate()
    return exit_status(f"driver log: {log.name}")


if __name__ == "__main__":
    sys.exit(main())
