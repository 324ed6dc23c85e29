#!/usr/bin/env python3
"""Writes the demo's sample environment into FOLDER and prints the fake
daemon's scenario for it on standard output.

    demo-sample.py FOLDER

FOLDER gets sites/ (three project folders, one whose .env names a SQLite
database, which is created with a few rows) and home/ (the PELTO_HOME)."""

import json
import os
import sqlite3
import sys
import time

root = os.path.abspath(sys.argv[1])
sites_dir = os.path.join(root, "sites")
now_ms = int(time.time() * 1000)


def clock(ms):
    return time.strftime("%H:%M:%S", time.localtime(ms / 1000))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


# Sites on disk: shop (Laravel on SQLite), blog (WordPress on MariaDB), api (a proxy).
shop = os.path.join(sites_dir, "shop")
database = os.path.join(shop, "database", "database.sqlite")
write(os.path.join(shop, "public", "index.php"), "<?php echo 'shop';\n")
write(os.path.join(shop, ".env"),
      f"APP_NAME=Shop\nAPP_ENV=local\nDB_CONNECTION=sqlite\nDB_DATABASE={database}\n")
os.makedirs(os.path.dirname(database), exist_ok=True)
if os.path.exists(database):
    os.remove(database)
db = sqlite3.connect(database)
db.executescript("""
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT UNIQUE);
CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price_cents INTEGER NOT NULL);
CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  quantity INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL);
CREATE INDEX orders_customer ON orders(customer_id);
INSERT INTO customers VALUES (1, 'Ada Lovelace', 'ada@example.test'), (2, 'Alan Turing', 'alan@example.test'),
  (3, 'Grace Hopper', 'grace@example.test');
INSERT INTO products VALUES (1, 'Mechanical keyboard', 12900), (2, 'USB-C cable', 1490), (3, 'Desk lamp', 3900);
INSERT INTO orders VALUES (1, 1, 1, 1, '2026-12-01 10:12:00'), (2, 2, 2, 3, '2026-12-02 14:40:00'),
  (3, 3, 3, 1, '2026-12-03 09:05:00'), (4, 1, 2, 2, '2026-12-04 16:21:00');
""")
db.commit()
db.close()

blog = os.path.join(sites_dir, "blog")
write(os.path.join(blog, "index.php"), "<?php echo 'blog';\n")
write(os.path.join(blog, ".env"),
      "DB_CONNECTION=mysql\nDB_HOST=127.0.0.1\nDB_PORT=3306\nDB_DATABASE=blog\nDB_USERNAME=root\nDB_PASSWORD=\n")
api = os.path.join(sites_dir, "api")
os.makedirs(api, exist_ok=True)
os.makedirs(os.path.join(root, "home", "run"), exist_ok=True)


def site(name, path, root_dir, driver, kind, php="8.3", secure=False, **extra):
    return {"name": name, "hostname": f"{name}.test", "path": path, "document_root": root_dir,
            "driver": driver, "php": php, "secure": secure, "kind": kind, **extra}


sites = [
    site("shop", shop, os.path.join(shop, "public"), "laravel", "parked", secure=True),
    site("blog", blog, blog, "wordpress", "parked", php="8.2"),
    site("api", api, api, "proxy", "linked", proxy_to="http://127.0.0.1:3000"),
]

services = [
    {"key": "mysql", "name": "MariaDB", "category": "database", "installed": True, "running": True,
     "port": 3306, "version": "10.11.6", "host": "127.0.0.1", "username": "root", "socket": None,
     "uri": "mysql://root@127.0.0.1:3306", "on_demand": False, "idle_secs": None},
    {"key": "redis", "name": "Redis", "category": "cache", "installed": True, "running": False,
     "port": 6379, "version": "7.2.4", "host": "127.0.0.1", "username": None, "socket": None,
     "uri": "redis://127.0.0.1:6379", "on_demand": True, "idle_secs": 840},
    {"key": "mailpit", "name": "Mail catcher", "category": "mail", "installed": True, "running": True,
     "port": 1025, "version": "1.12.4", "host": "127.0.0.1", "username": None, "socket": None,
     "uri": "smtp://127.0.0.1:1025", "on_demand": False, "idle_secs": None},
]


def mail(i, minutes_ago, sender, to, subject):
    ms = now_ms - minutes_ago * 60_000
    return {"id": i, "from": sender, "to": to, "subject": subject, "received_at": clock(ms),
            "received_ms": ms, "size": 1800 + 250 * i}


mails = [
    mail(3, 2, "shop@shop.test", ["ada@example.test"], "Your order #4 has shipped"),
    mail(2, 17, "shop@shop.test", ["alan@example.test"], "Order confirmation #2"),
    mail(1, 65, "wordpress@blog.test", ["admin@blog.test"], "New comment on \u201cHello world\u201d"),
]
first_mail = dict(mails[0], raw="Subject: Your order #4 has shipped\r\n\r\nHi Ada, your order is on its way.",
                  text="Hi Ada,\n\nyour order #4 (2 \u00d7 USB-C cable) is on its way.\n\nShop",
                  html="<h2>Your order is on its way</h2><p>Hi Ada, order <b>#4</b> has shipped.</p>")


def request(i, seconds_ago, site_name, method, path, status, duration, https=True):
    ms = now_ms - seconds_ago * 1000
    return {"id": i, "time": clock(ms), "epoch_ms": ms, "site": site_name, "method": method,
            "path": path, "status": status, "duration_ms": duration, "https": https}


requests = [
    request(6, 4, "shop", "GET", "/products", 200, 38),
    request(5, 9, "shop", "POST", "/cart", 302, 61),
    request(4, 31, "api", "GET", "/v1/health", 200, 3, https=False),
    request(3, 75, "shop", "GET", "/checkout", 500, 412),
    request(2, 140, "blog", "GET", "/wp-admin/", 200, 233, https=False),
    request(1, 300, "shop", "GET", "/", 200, 45),
]
detail = {"id": 6, "method": "GET", "host": "shop.test", "path": "/products", "https": True,
          "status": 200, "headers": [["accept", "text/html"], ["user-agent", "curl/7.88.1"]],
          "body": "", "body_truncated": False}


def ok(data):
    return {"reply": {"ok": True, "error": None, "data": data}}


scenario = {
    "commands": {
        "status": ok({"status": {"version": "1.12.4", "tld": "test", "http_port": 80, "https_port": 443,
                                 "dns_port": 53, "site_count": len(sites),
                                 "services": [{"name": s["name"], "running": s["running"], "port": s["port"]}
                                              for s in services]}}),
        "list_sites": ok({"sites": sites}),
        "site_fit": ok({"site_fit": [{"site": "shop", "php": "8.3", "php_version": "8.3.14", "problems": []}]}),
        "service_list": ok({"services": services}),
        "mail_list": ok({"mail": mails}),
        "mail_get": ok({"mail_message": first_mail}),
        "request_log": ok({"requests": requests}),
        "hook_list": ok({"hooks": [request(7, 50, "shop", "POST", "/webhooks/payments", 204, 12)]}),
        "request_detail": ok({"request_detail": detail}),
        "hook_detail": ok({"request_detail": dict(detail, id=7, method="POST", path="/webhooks/payments",
                                                  status=204, body='{"event":"payment.succeeded"}')}),
        "sql_capture_status": ok({"sql_capture": {"enabled": False, "note": "SQL capture is off"}}),
        "node_list": ok({"nodes": [{"major": "22", "installed": True, "version": "22.11.0"},
                                   {"major": "20", "installed": False, "version": None}]}),
        "php_version_list": ok({"php_versions": [{"major": "8.3", "installed": True, "version": "8.3.14"},
                                                  {"major": "8.4", "installed": False, "version": None}]}),
        "dev_list": ok({"dev_sites": []}),
        "tunnel_list": ok({"tunnels": []}),
        "get_settings": ok({"settings": {"tld": "test", "default_php": "8.3", "auto_start": True,
                                         "http_port": 80, "https_port": 443, "dns_port": 53,
                                         "mail_enabled": True, "mail_port": 1025,
                                         "parked": [sites_dir], "php_versions": ["8.2", "8.3"]}}),
        "doctor": ok({"doctor": [{"check": "daemon", "status": "pass", "detail": "running"},
                                 {"check": "dns", "status": "warn", "detail": "*.test resolves only through the daemon"}]}),
    },
    "default": {"reply": {"ok": False, "error": "not available in the demo", "data": None}},
}
json.dump(scenario, sys.stdout, indent=1)
