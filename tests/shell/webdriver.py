"""A small W3C WebDriver client over urllib, for WebKitWebDriver on 127.0.0.1."""

import json
import socket
import subprocess
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(RuntimeError):
    pass


class Driver:
    """Starts WebKitWebDriver and talks to it."""

    def __init__(self, log):
        self.port = free_port()
        self.proc = subprocess.Popen(
            ["/usr/bin/WebKitWebDriver", f"--port={self.port}", "--host=127.0.0.1"],
            stdout=log, stderr=subprocess.STDOUT)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                self.request("GET", "/status")
                return
            except (OSError, WebDriverError):
                time.sleep(0.2)
        raise RuntimeError("WebKitWebDriver did not start")

    def request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"null")["value"]
        except urllib.error.HTTPError as e:
            raise WebDriverError(e.read().decode(errors="replace")) from None

    def session(self, binary, args):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        return Session(self, self.request("POST", "/session", caps, timeout=120)["sessionId"])

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


class Session:
    def __init__(self, driver, sid):
        self.driver = driver
        self.path = f"/session/{sid}"

    def run(self, script, *args):
        return self.driver.request("POST", self.path + "/execute/sync",
                                   {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """`script` ends by calling the last argument with its result."""
        return self.driver.request("POST", self.path + "/execute/async",
                                   {"script": script, "args": list(args)})

    def url(self):
        return self.driver.request("GET", self.path + "/url")

    def title(self):
        return self.driver.request("GET", self.path + "/title")

    def screenshot(self):
        return self.driver.request("GET", self.path + "/screenshot")

    def find(self, css):
        """The first element of the current frame that matches `css`."""
        return self.driver.request("POST", self.path + "/element",
                                   {"using": "css selector", "value": css})

    def click(self, element):
        """A user's click on `element`, as the driver makes it."""
        (ref,) = element.values()
        self.driver.request("POST", self.path + f"/element/{ref}/click", {})

    def switch_to_frame(self, element):
        self.driver.request("POST", self.path + "/frame", {"id": element})

    def switch_to_parent(self):
        self.driver.request("POST", self.path + "/frame/parent", {})

    def wait_for(self, script, timeout=20.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.run(script)
            if value:
                return value
            time.sleep(0.2)
        raise RuntimeError(f"timed out waiting for: {script}")

    def delete(self):
        try:
            self.driver.request("DELETE", self.path, timeout=20)
        except (OSError, WebDriverError):
            pass
