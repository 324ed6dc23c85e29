"""End-to-end test of one real update: pelto-gui, driven through WebKitWebDriver
under Xvfb, finds a newer version on a loopback HTTPS server, installs it from
the update bar and relaunches as the new program.

    update_window_test.py <pelto-gui> <fake-daemon> <artifact folder>

The new program is the same build with its version text changed to 1.12.5.
The certificate authority, the server certificate and the signing key are made
here; the application is pointed at them through its test-only settings, which
it reads only under --automation. Runs inside a private X server and D-Bus
session (see update_window_test.sh)."""

import base64
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from webdriver import Driver, WebDriverError  # noqa: E402
from x11 import Display  # noqa: E402

APP, FAKE_DAEMON, ARTIFACTS = sys.argv[1], sys.argv[2], sys.argv[3]
SERVER = os.path.join(HERE, "..", "update", "update_server.py")
failures = []

# Records every event the native side hands to the page's channel.
RECORD_EVENTS = """
window.__events = [];
let deliver = null;
Object.defineProperty(window, '__peltoChannel', {
  configurable: true,
  set(fn) { deliver = fn; },
  get() {
    return deliver && ((id, index, text) => {
      const bar = document.querySelector('.update-bar')?.textContent ?? '';
      window.__events.push({index, downloading: bar.startsWith('Downloading update'), ...JSON.parse(text)});
      deliver(id, index, text);
    });
  },
});
return 1;
"""

POST = """
const [text, done] = arguments;
window.webkit.messageHandlers.pelto.postMessage(text).then((t) => done(JSON.parse(t)), (e) => done({thrown: String(e)}));
"""


def check(name, ok, detail=""):
    print(("ok     " if ok else "FAILED ") + name + ("" if ok else f": {detail}"), flush=True)
    if not ok:
        failures.append(name)


def run(*cmd):
    subprocess.run(cmd, check=True, capture_output=True)


def wait(predicate, timeout=30.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    return None


def certificates(work):
    ca, ca_key = os.path.join(work, "ca.pem"), os.path.join(work, "ca.key")
    cert, key = os.path.join(work, "server.pem"), os.path.join(work, "server.key")
    csr, ext = os.path.join(work, "server.csr"), os.path.join(work, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("openssl", "req", "-x509", *ec, "-keyout", ca_key, "-out", ca, "-days", "2",
        "-subj", "/CN=Pelto update test CA")
    run("openssl", "req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
        "-days", "2", "-extfile", ext, "-out", cert)
    return ca, cert, key


def publish(work, www, installed, port_file_url):
    """The new program as a signed package and the manifest offering it; the
    public-key setting."""
    with open(installed, "rb") as f:
        program = f.read()
    check("the build holds its version text once", program.count(b"1.12.4") == 1)
    newer = os.path.join(work, "pelto-gui")
    with open(newer, "wb") as f:
        f.write(program.replace(b"1.12.4", b"1.12.5"))
    os.chmod(newer, 0o755)
    package = os.path.join(www, "pelto-gui-1.12.5-linux-x86_64.tar.gz")
    with tarfile.open(package, "w:gz", format=tarfile.GNU_FORMAT) as tar:
        tar.add(newer, arcname="pelto-gui")
    pub, sec = os.path.join(work, "key.pub"), os.path.join(work, "key.sec")
    run("minisign", "-G", "-W", "-f", "-p", pub, "-s", sec)
    run("minisign", "-S", "-s", sec, "-m", package, "-t", "pelto-gui 1.12.5")
    with open(package + ".minisig") as f:
        signature = f.read()
    os.makedirs(os.path.join(www, "pelto"), exist_ok=True)
    with open(os.path.join(www, "pelto", "latest.json"), "w") as f:
        json.dump({"version": "1.12.5", "notes": "Test release",
                   "packages": {"linux-x86_64": {"url": port_file_url(os.path.basename(package)),
                                                 "signature": signature}}}, f)
    with open(pub, "rb") as f:
        return newer, base64.b64encode(f.read()).decode()


def start_fake_daemon(work):
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "run"), exist_ok=True)
    scenario = os.path.join(work, "scenario.json")
    with open(scenario, "w") as f:
        # The slow restart leaves time to look at the page between install and relaunch.
        json.dump({"commands": {
            "list_sites": {"reply": {"ok": True, "error": None, "data": {"sites": []}}},
            "restart_daemon": {"reply": {"ok": True, "error": None, "data": {"message": "restarting"}},
                               "delay_ms": 4000}}}, f)
    log = os.path.join(work, "requests.log")
    daemon = subprocess.Popen([FAKE_DAEMON, "--scenario", scenario, "--log", log, "--die-with-parent"],
                              env=dict(os.environ, PELTO_HOME=home), stdout=subprocess.PIPE, text=True)
    check("fake daemon ready", daemon.stdout.readline().strip() == "ready")
    os.environ["PELTO_HOME"] = home
    return daemon, log


def pid_of(path):
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if entry.isdigit() and f.read().split(b"\0")[0].decode() == path:
                    return int(entry)
        except (OSError, ValueError):
            continue
    return None


def requests_of(log):
    try:
        with open(log) as f:
            return [json.loads(line).get("cmd") for line in f if line.strip()]
    except OSError:
        return []


def main():
    work = tempfile.mkdtemp(prefix="pelto-update-")
    www = os.path.join(work, "www")
    install_dir = os.path.join(work, "install")
    os.makedirs(www)
    os.makedirs(install_dir)
    installed = os.path.join(install_dir, "pelto-gui")
    # Without its debugging sections the program is a tenth of its size.
    run("strip", "--strip-debug", "-o", installed, APP)
    status_file = os.path.join(work, "status")
    wrapper = os.path.join(work, "app.sh")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\n"{installed}" "$@"\necho $? > "{status_file}"\n')
    os.chmod(wrapper, 0o755)

    ca, cert, key = certificates(work)
    server = subprocess.Popen([sys.executable, SERVER, "--dir", www, "--cert", cert, "--key", key],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    https_port = int(server.stdout.readline().split()[0])
    package_path = os.path.join(www, "pelto-gui-1.12.5-linux-x86_64.tar.gz")
    newer, public_key = publish(work, www, installed,
                                lambda name: f"https://127.0.0.1:{https_port}/{name}")
    daemon, log = start_fake_daemon(work)
    # The driver hands its environment to the application.
    os.environ.update({
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        "no_proxy": "127.0.0.1", "NO_PROXY": "127.0.0.1",
        "PELTO_TEST_UPDATE_ENDPOINT": f"https://127.0.0.1:{https_port}/pelto/latest.json",
        "PELTO_TEST_UPDATE_PUBLIC_KEY": public_key,
        "PELTO_TEST_UPDATE_CA_FILE": ca,
    })

    driver = Driver(open(os.path.join(work, "driver.log"), "w"))
    try:
        s = driver.session(wrapper, ["--automation"])
        bar = s.wait_for("return document.querySelector('.update-bar')?.textContent", timeout=30)
        check("the bar offers the new version", "Update available: v1.12.5" in bar, bar)
        pid = pid_of(installed)
        check("the installed program runs", pid is not None)
        old_inode = os.stat(installed).st_ino
        s.run(RECORD_EVENTS)
        s.run("[...document.querySelectorAll('.update-bar button')]"
              ".find((b) => b.textContent.includes('Install')).click(); return 1")
        # Installed, the daemon restarting: the offer again, its button busy.
        ready = s.wait_for("""
          const b = [...document.querySelectorAll('.update-bar button')].find((x) => x.textContent.includes('Install'));
          return b && b.getAttribute('aria-disabled') === 'true' && window.__events.length > 0 ? window.__events : null;""", timeout=60)
        package_size = os.path.getsize(package_path)
        check("Started first, with the package's length",
              ready[0] == {"index": 0, "downloading": True, "event": "Started",
                           "data": {"contentLength": package_size}}, ready[:1])
        check("Finished last", ready[-1]["event"] == "Finished", ready[-1:])
        check("the events in index order", [e["index"] for e in ready] == list(range(len(ready))))
        check("every event before the call's answer", all(e["downloading"] for e in ready),
              [e for e in ready if not e["downloading"]][:1])
        check("the chunks add up to the package",
              sum(e["data"]["chunkLength"] for e in ready if e["event"] == "Progress") == package_size)
        with open(newer, "rb") as f:
            new_bytes = f.read()

        def relaunched():
            try:
                now = os.stat(installed).st_ino
                return (now != old_inode and os.stat(f"/proc/{pid}/exe").st_ino == now
                        and os.readlink(f"/proc/{pid}/exe") == installed)
            except OSError:
                return False

        check("the same process runs the new program", wait(relaunched, 60), os.listdir(install_dir))
        with open(installed, "rb") as f:
            check("the new program is installed byte for byte", f.read() == new_bytes)
        check("nothing else is left beside it", os.listdir(install_dir) == ["pelto-gui"],
              os.listdir(install_dir))
        check("the daemon was asked to restart", "restart_daemon" in requests_of(log), requests_of(log))
        display = Display()
        try:
            win = display.find("Pelto")
            check("the relaunched window is shown", display.wait_viewable(win, True))
            time.sleep(1.5)
            display.ctrl_key("q", win)
        finally:
            display.close()
        check("the relaunched program quits with status 0",
              wait(lambda: os.path.exists(status_file) and open(status_file).read().strip()) == "0")
        s.delete()

        # The program now installed answers with its own version.
        s = driver.session(wrapper, ["--automation"])
        s.wait_for("return document.readyState === 'complete'")
        got = s.run_async(POST, '{"cmd":"plugin:app|version","args":{}}')
        check("plugin:app|version reports the new version", got == {"ok": True, "value": "1.12.5"}, got)
        check("the new version is offered nothing",
              s.run("return document.querySelector('.update-bar')?.textContent ?? ''") == "")
        s.delete()
    except (WebDriverError, RuntimeError) as e:
        check("driven update", False, e)
    finally:
        driver.stop()
        daemon.terminate()
        daemon.wait()
        server.stdin.close()
        server.terminate()
        server.wait()
    if failures:
        print(f"{len(failures)} check(s) failed; work folder: {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
