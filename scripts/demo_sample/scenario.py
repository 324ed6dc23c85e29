"""The fake daemon's scenario for the demo: an answer to every request the
panel sends, those about one record (a mail, a request, a log file, a
site) answered by the request's id, path or name."""

from . import environment as env
from .common import by, failure, message, ok


def record_by_id(variant, records, part=None):
    """The payload `variant` holding the record (or its `part`) of the request's
    id; null for an id the demo does not hold."""
    return by("id", {i: ok({variant: r[part] if part else r}) for i, r in records.items()},
              ok({variant: None}))


def per_site(sites, member, text):
    """A rule by the site's name in `member` whose reply is the message `text(site)`."""
    return by(member, {site["name"]: message(text(site)) for site in sites})


def site_commands(sites, php_versions):
    """The Sites view's actions, each telling what it did to which site."""
    names = [s["name"] for s in sites]
    node_versions = [major for major, _ in env.NODE_VERSIONS]
    docker = [s for s in sites if s.get("docker")]
    return {
        "secure": by("name", {name: by("enable", {
            True: message(f"{name}.test is now served over HTTPS"),
            False: message(f"{name}.test is now served over plain HTTP")}) for name in names}),
        "isolate": by("name", {name: by("version", {
            v: message(f"{name} now runs on PHP {v}") for v in php_versions}) for name in names}),
        "site_node": by("name", {name: by("version", {
            None: message(f"{name} no longer pins a Node version"),
            **{v: message(f"{name} now uses Node {v}") for v in node_versions}}) for name in names}),
        "dev_start": per_site(sites, "site",
                              lambda s: f"Started Vite and a queue worker for {s['name']}"),
        "dev_stop": per_site(sites, "site", lambda s: f"Stopped the dev processes of {s['name']}"),
        "forget_site": per_site(sites, "name", lambda s: f"Removed {s['hostname']} from the list; "
                                                         "its files are kept"),
        "unlink": per_site(sites, "name", lambda s: f"Unlinked {s['hostname']}"),
        "proxy": per_site(sites, "name", lambda s: f"{s['hostname']} now proxies to the given URL"),
        "docker_control": by("id", {s["docker_id"]: by("action", {
            "start": message(f"Started the container of {s['name']}"),
            "stop": message(f"Stopped the container of {s['name']}"),
            "restart": message(f"Restarted the container of {s['name']}")}) for s in docker}),
        "park": message("Parked the folder: each folder in it is served as a .test site"),
        "unpark": message("The folder is no longer parked"),
        "link": message("Linked the folder as a .test site"),
        "create_site": message("Created the site; its folder is ready"),
    }


def service_commands(service_rows):
    """The Services view: each action telling what it did to which service."""
    def each(text):
        return by("key", {s["key"]: message(text(s["name"])) for s in service_rows})
    return {
        "service_install": each(lambda name: f"{name} installed"),
        "service_start": each(lambda name: f"{name} started"),
        "service_stop": each(lambda name: f"{name} stopped"),
        "service_restart": each(lambda name: f"{name} restarted"),
        "service_set_port": each(lambda name: f"{name} listens on the new port from its next start"),
        "env_snippet": message(env.ENV_SNIPPET),
    }


def request_commands(rows, by_id, sites):
    """The Requests view: the log (by site), and by id everything about one request."""
    per_site_log = {s["name"]: ok({"requests": [r for r in rows if r["site"] == s["name"]]})
                    for s in sites}
    code = by("id", {i: by("format", {f: ok({"generated": text}) for f, text in r["code"].items()})
                     for i, r in by_id.items()})
    replayed = by("id", {i: ok({"replayed": {"status": r["detail"]["status"],
                                             "duration_ms": r["chain"]["metrics"]["duration_ms"]}})
                         for i, r in by_id.items()})
    return {
        "request_log": by("site", per_site_log, ok({"requests": rows})),
        "request_detail": record_by_id("request_detail", by_id, "detail"),
        "request_chain": record_by_id("request_chain", by_id, "chain"),
        "explain_request": record_by_id("explain", by_id, "explain"),
        "replay_request": replayed,
        "request_to_test": code,
        "sql_capture_status": ok({"sql_capture": capture(True)}),
        "sql_capture_set": by("on", {True: ok({"sql_capture": capture(True)}),
                                     False: ok({"sql_capture": capture(False)})}),
    }


def capture(enabled):
    note = ("SQL capture is on: queries are matched to the requests that ran them" if enabled
            else "SQL capture is off")
    return {"enabled": enabled, "note": note}


def hook_commands(rows, by_id):
    return {
        "hook_list": ok({"hooks": rows}),
        "hook_detail": record_by_id("request_detail", by_id, "detail"),
        "hook_replay_to": by("id", {i: ok({"replayed": {"status": 200, "duration_ms": 30 + i}})
                                    for i in by_id}),
        "hook_to_test": by("id", {i: by("format", {f: ok({"generated": h["code"][f]})
                                                   for f in ("curl", "pest")})
                                  for i, h in by_id.items()}),
        "hook_clear": message(f"Cleared {len(rows)} captured webhooks"),
    }


def tunnel_commands(tunnels, requests, started):
    return {
        "tunnel_list": ok({"tunnels": tunnels}),
        "tunnel_requests": ok({"tunnel_requests": requests}),
        "tunnel_start": by("site", {name: ok({"tunnels": tunnels_then})
                                    for name, tunnels_then in started.items()}),
        "tunnel_stop": by("site", {t["site"]: message(f"Stopped sharing {t['site']}")
                                   for tunnels_then in started.values() for t in tunnels_then}),
    }


def mail_commands(rows, whole):
    return {
        "mail_list": ok({"mail": rows}),
        "mail_get": record_by_id("mail_message", whole),
        "mail_clear": message(f"Deleted {len(rows)} messages"),
    }


def runtime_commands(log_sources, log_entries):
    php = [major for major, _ in env.PHP_VERSIONS]
    node = [major for major, _ in env.NODE_VERSIONS]
    return {
        "php_version_list": ok({"php_versions": env.versions(env.PHP_VERSIONS)}),
        "php_install": by("version", {v: message(f"PHP {v} is installed and up to date")
                                      for v in php}),
        "node_list": ok({"nodes": env.versions(env.NODE_VERSIONS)}),
        "node_install": by("version", {v: message(f"Node {v} is installed and up to date")
                                       for v in node}),
        "debug": by("enable", {None: ok({"xdebug": env.xdebug(False)}),
                               True: ok({"xdebug": env.xdebug(True)}),
                               False: ok({"xdebug": env.xdebug(False)})}),
        "log_sources": ok({"log_sources": log_sources}),
        "log_entries": by("path", {path: ok({"log_entries": items})
                                   for path, items in log_entries.items()},
                          failure("no such log file")),
    }


def daemon_commands(sites, sites_dir, home, php_versions):
    service_rows = env.services(home)
    return service_rows, {
        "status": ok({"status": env.status(sites, service_rows)}),
        "list_sites": ok({"sites": sites}),
        "site_fit": ok({"site_fit": env.SITE_FIT}),
        "dev_list": ok({"dev_sites": ["shop"]}),
        "service_list": ok({"services": service_rows}),
        "get_settings": ok({"settings": env.settings(sites_dir, php_versions)}),
        "update_settings": message("Settings saved"),
        "doctor": ok({"doctor": env.doctor()}),
        "mysql_migrate": message("Copied 3 databases from the other server:\n"
                                 "blog: 12 tables, 8,412 rows\n"
                                 "crm: 31 tables, 120,377 rows\n"
                                 "analytics: 4 tables, 2,009 rows"),
        "db_convert": message("Converted the database: 4 tables, 1,204 rows.\n"
                              "Indexes and foreign keys were recreated on the target."),
        "shutdown": dict(message("daemon stopping"), exit=True),
        "restart_daemon": message("daemon restarting"),
    }
