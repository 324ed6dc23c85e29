#!/usr/bin/env python3
"""The demo's sample environment through the command layer: pelto-bridge asks
the fake daemon, loaded with the scenario of scripts/demo-sample.py, what
the panel's views ask, and every answer must be a success with something to
show; the records of every list (mails, requests, hooks, log files, sites,
services, connections) must each answer for themselves.

    demo_sample_test.py PELTO_BRIDGE FAKE_DAEMON
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BRIDGE, FAKE_DAEMON = sys.argv[1], sys.argv[2]
failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append(f"{what}: {detail}"[:600])


class Bridge:
    """One pelto-bridge for the whole test, asked one call at a time, so that
    the database commands find the connections an earlier call listed."""

    def __init__(self):
        self.process = subprocess.Popen([BRIDGE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        self.next = 0

    def ask(self, cmd, args):
        self.next += 1
        self.process.stdin.write(json.dumps({"id": self.next, "cmd": cmd, "args": args}) + "\n")
        self.process.stdin.flush()
        answer = json.loads(self.process.stdout.readline())
        assert answer["id"] == self.next, answer
        return answer

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def shown(value):
    """Whether an answer has something to show: a non-empty list or text, any record."""
    return value not in (None, [], "", {})


def ask_all(bridge, calls, expect=shown):
    """Asks every call and checks that it succeeded and `expect` holds of its value."""
    values = []
    for cmd, args in calls:
        answer = bridge.ask(cmd, args)
        what = f"{cmd} {json.dumps(args)}"
        check(what, answer["ok"], answer.get("error"))
        check(what, answer["ok"] and expect(answer["value"]), answer.get("value"))
        values.append(answer.get("value"))
    return values


def lists(bridge):
    """The lists the views open with; every one has rows."""
    names = ["get_status", "list_sites", "site_fit", "php_list", "php_versions", "node_list",
             "dev_list", "doctor", "get_settings", "service_list", "mail_list", "log_sources",
             "tunnel_list", "tunnel_requests", "request_log", "hook_list", "sql_capture_status",
             "debug_status", "db_connections"]
    args = {"tunnel_requests": {"site": None}, "request_log": {"site": None, "limit": 200},
            "hook_list": {"limit": 200}}
    return dict(zip(names, ask_all(bridge, [(n, args.get(n, {})) for n in names])))


def records(seen):
    """For every record of the lists: what the panel asks about it."""
    calls = []
    for mail in seen["mail_list"]:
        calls.append(("mail_get", {"id": mail["id"]}))
    for request in seen["request_log"]:
        i = request["id"]
        calls += [("request_detail", {"id": i}), ("request_chain", {"id": i}),
                  ("explain_request", {"id": i}), ("replay_request", {"id": i})]
        calls += [("request_to_test", {"id": i, "format": f}) for f in ("curl", "http", "pest")]
    for hook in seen["hook_list"]:
        i = hook["id"]
        calls += [("hook_detail", {"id": i}), ("hook_replay_to", {"id": i, "to": "https://shop.test/"})]
        calls += [("hook_to_test", {"id": i, "format": f}) for f in ("curl", "pest")]
    for source in seen["log_sources"]:
        calls.append(("log_entries", {"path": source["path"], "limit": 200}))
    for connection in seen["db_connections"]:
        calls.append(("db_tables", {"key": connection["key"]}))
    return calls


def actions(seen):
    """What the views' buttons send, for every site, service and version offered."""
    php = [build["version"] for build in seen["php_list"]]
    node = [n["major"] for n in seen["node_list"] if n["installed"]]
    calls = []
    for site in seen["list_sites"]:
        name = site["name"]
        calls += [("secure_site", {"name": name, "enable": not site["secure"]}),
                  ("site_node", {"name": name, "version": None}),
                  ("dev_start", {"site": name}), ("dev_stop", {"site": name}),
                  ("tunnel_start", {"site": name, "subdomain": None, "basicAuth": None}),
                  ("tunnel_stop", {"site": site["hostname"]}),
                  ("forget_site", {"name": name}), ("unlink_site", {"name": name}),
                  ("proxy_site", {"name": name, "url": "http://127.0.0.1:5173"}),
                  ("site_activity", {"paths": [site["path"]]})]
        calls += [("isolate_site", {"name": name, "version": v}) for v in php]
        calls += [("site_node", {"name": name, "version": v}) for v in node]
        if site.get("docker_id"):
            calls += [("docker_control", {"id": site["docker_id"], "action": a})
                      for a in ("start", "stop", "restart")]
    for service in seen["service_list"]:
        calls += [(cmd, {"key": service["key"]})
                  for cmd in ("service_install", "service_start", "service_stop", "service_restart")]
        calls.append(("service_set_port", {"key": service["key"], "port": 4000}))
    calls += [("php_install", {"version": v["major"], "variant": None}) for v in seen["php_versions"]]
    calls += [("node_install", {"version": v["major"]}) for v in seen["node_list"]]
    calls += [("env_snippet", {"site": None}), ("mail_clear", {}), ("hook_clear", {}),
              ("sql_capture_set", {"on": False}), ("sql_capture_set", {"on": True}),
              ("debug_set", {"enable": True}), ("debug_set", {"enable": False}),
              ("update_settings", {"patch": {"tld": "test"}}),
              ("park_dir", {"path": "/srv/code"}), ("unpark_dir", {"path": "/srv/code"}),
              ("link_dir", {"path": "/srv/code/app", "name": None}),
              ("create_site", {"name": "store", "parent": "/srv/code", "kind": "laravel",
                               "php": "8.3", "initGit": True}),
              ("mysql_migrate", {"host": "127.0.0.1", "port": 3306, "user": "root", "password": ""}),
              ("db_convert", {"source": {"kind": "mysql"}, "target": {"kind": "sqlite"}}),
              ("restart_daemon", {})]
    return calls


def main():
    work = tempfile.mkdtemp(prefix="demo-sample-test-")
    daemon = None
    try:
        with open(os.path.join(work, "scenario.json"), "w") as out:
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "demo-sample.py"), work],
                           stdout=out, check=True)
        os.makedirs(os.path.join(work, "user"))
        os.environ.update(PELTO_HOME=os.path.join(work, "home"), HOME=os.path.join(work, "user"))
        log = os.path.join(work, "requests.log")
        daemon = subprocess.Popen([FAKE_DAEMON, "--scenario", os.path.join(work, "scenario.json"),
                                   "--log", log], stdout=subprocess.PIPE, text=True)
        check("fake daemon starts", daemon.stdout.readline().strip() == "ready")
        bridge = Bridge()
        seen = lists(bridge)
        check("every PHP build is examined",
              all("modules" in b["extension_summary"] for b in seen["php_list"] or []),
              seen["php_list"])
        check("a build of the user's own", any(b["user_registered"] for b in seen["php_list"] or []))
        paths = [s["path"] for s in seen["list_sites"]]
        active = ask_all(bridge, [("site_activity", {"paths": paths})])[0]
        check("the sites with git history have their activity", len(active) == 4, active)
        ask_all(bridge, records(seen))
        ask_all(bridge, actions(seen), expect=lambda value: True)
        # Last: Stop ends the daemon, as the real one ends.
        ask_all(bridge, [("stop_daemon", {})], expect=lambda value: True)
        check("the daemon ends on stop_daemon", daemon.wait(timeout=10) == 0)
        bridge.close()

        with open(os.path.join(work, "scenario.json")) as f:
            answered = set(json.load(f)["commands"])
        with open(log) as f:
            asked = {json.loads(line)["cmd"] for line in f}
        check("every command the demo answers was asked", answered <= asked, answered - asked)
    finally:
        if daemon:
            daemon.terminate()
            daemon.wait()
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
