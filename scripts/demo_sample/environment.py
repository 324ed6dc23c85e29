"""The demo's environment around the sites: services, runtimes, settings,
health checks and the fit of each site for its PHP build."""

# key, name, category, installed, running, port, version, username, on demand, idle seconds
SERVICES = [
    ("mysql", "MariaDB", "database", True, True, 3306, "10.11.6", "root", False, None),
    ("postgres", "PostgreSQL", "database", True, False, 5432, "16.4", "pelto", False, None),
    ("redis", "Redis", "cache", True, False, 6379, "7.2.4", None, True, 840),
    ("mail", "Mail catcher", "mail", True, True, 1025, "1.21.3", None, False, None),
    ("meilisearch", "Meilisearch", "search", False, False, 7700, "1.11.3", None, False, None),
]
SCHEMES = {"mysql": "mysql", "postgres": "postgresql", "redis": "redis", "mail": "smtp",
           "meilisearch": "http"}


def services(home):
    rows = []
    for key, name, category, installed, running, port, version, user, on_demand, idle in SERVICES:
        row = {"key": key, "name": name, "category": category, "installed": installed,
               "running": running, "port": port, "version": version, "host": "127.0.0.1",
               "username": user,
               "socket": f"{home}/run/{key}.sock" if key in ("mysql", "postgres") else None,
               "uri": f"{SCHEMES[key]}://{user + '@' if user else ''}127.0.0.1:{port}",
               "on_demand": on_demand}
        if idle is not None:
            row["idle_secs"] = idle
        rows.append(row)
    return rows


def status(sites, service_rows):
    return {"version": "1.12.4", "tld": "test", "http_port": 80, "https_port": 443, "dns_port": 53,
            "site_count": len(sites),
            "services": [{"name": s["name"], "running": s["running"], "port": s["port"]}
                         for s in service_rows if s["installed"]]}


def settings(sites_dir, php_versions):
    return {"tld": "test", "default_php": "8.3", "auto_start": True, "http_port": 80,
            "https_port": 443, "dns_port": 53, "mail_enabled": True, "mail_port": 1025,
            "parked": [sites_dir], "php_versions": php_versions}


DOCTOR = [
    ("daemon", "pass", "running, version 1.12.4"),
    ("ports", "pass", "80, 443 and 53 answer on 127.0.0.1"),
    ("certificates", "pass", "the local certificate authority is trusted by the system"),
    ("dns", "warn", "*.test resolves only through the daemon; other programs may not see the sites"),
    ("php 8.1", "fail", "the custom build misses pdo_pgsql and zip; run pelto php check legacy"),
    ("disk", "pass", "2.1 GB used by runtimes and services"),
]


def doctor():
    return [{"check": check, "status": state, "detail": detail} for check, state, detail in DOCTOR]


def versions(rows):
    """Runtime versions: (major, installed version or None) as the daemon lists them."""
    return [{"major": major, "installed": version is not None,
             **({"version": version} if version else {})} for major, version in rows]


PHP_VERSIONS = [("8.1", None), ("8.2", "8.2.27"), ("8.3", "8.3.14"), ("8.4", "8.4.2"), ("8.5", None)]
NODE_VERSIONS = [("18", None), ("20", "20.18.1"), ("22", "22.11.0"), ("24", None)]

SITE_FIT = [
    {"site": "shop", "php": "8.3", "php_version": "8.3.14", "problems": []},
    {"site": "blog", "php": "8.2", "php_version": "8.2.27", "problems": [
        {"kind": "extension", "detail": "imagick is loaded but cannot write WebP images",
         "needed_by": ["wp-content/plugins/webp-express", "wp-content/themes/plain",
                       "wp-includes/media.php", "wp-admin/includes/image.php"],
         "dev_only": False},
        {"kind": "extension", "detail": "xdebug is missing", "needed_by": ["composer.json (dev)"],
         "dev_only": True}]},
    {"site": "legacy", "php": "8.1", "php_version": "8.1.31", "problems": [
        {"kind": "extension", "detail": "zip is missing", "needed_by": ["composer.json"],
         "dev_only": False}]},
]

XDEBUG_BUILDS = [
    {"version": "8.2", "availability": "bundled", "ready": True},
    {"version": "8.3", "availability": "bundled", "ready": True},
    {"version": "8.4", "availability": "download on first use", "ready": False},
]


def xdebug(enabled):
    return {"enabled": enabled, "port": 9003, "builds": XDEBUG_BUILDS}


ENV_SNIPPET = """DB_CONNECTION=mysql
DB_HOST=127.0.0.1
DB_PORT=3306
DB_USERNAME=root
DB_PASSWORD=

REDIS_HOST=127.0.0.1
REDIS_PORT=6379

MAIL_MAILER=smtp
MAIL_HOST=127.0.0.1
MAIL_PORT=1025"""
