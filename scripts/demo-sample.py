#!/usr/bin/env python3
"""Writes the demo's sample environment into FOLDER and prints the fake
daemon's scenario for it on standard output.

    demo-sample.py FOLDER

FOLDER gets sites/ (six project folders: two with SQLite databases named in
their .env, some with git history), home/ (the PELTO_HOME, with log files
and a registry of PHP builds) and opt/ (a PHP build of the user's own). The
PHP builds are small stand-in scripts that answer the panel's probes."""

import json
import os
import sys

from demo_sample import scenario
from demo_sample.hooks import make_hooks, make_tunnels
from demo_sample.logs import make_logs
from demo_sample.mail import make_mail
from demo_sample.php import make_builds
from demo_sample.requests import make_requests
from demo_sample.sites import make_sites


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: demo-sample.py FOLDER")
    root = os.path.abspath(sys.argv[1])
    sites_dir = os.path.join(root, "sites")
    home = os.path.join(root, "home")
    os.makedirs(os.path.join(home, "run"), exist_ok=True)

    sites = make_sites(sites_dir)
    php_versions = make_builds(root, home)
    log_sources, log_entries = make_logs(sites_dir, home)
    mail_rows, mails = make_mail()
    request_rows, requests = make_requests(mail_rows)
    hook_rows, hooks = make_hooks(sites[0]["hostname"])
    tunnels, tunnel_requests, started = make_tunnels(sites)

    service_rows, commands = scenario.daemon_commands(sites, sites_dir, home, php_versions)
    commands.update(scenario.site_commands(sites, php_versions))
    commands.update(scenario.service_commands(service_rows))
    commands.update(scenario.runtime_commands(log_sources, log_entries))
    commands.update(scenario.mail_commands(mail_rows, mails))
    commands.update(scenario.request_commands(request_rows, requests, sites))
    commands.update(scenario.hook_commands(hook_rows, hooks))
    commands.update(scenario.tunnel_commands(tunnels, tunnel_requests, started))
    json.dump({"commands": commands,
               "default": {"reply": {"ok": False, "error": "the demo's daemon does not answer this",
                                     "data": None}}},
              sys.stdout, indent=1)


if __name__ == "__main__":
    main()
