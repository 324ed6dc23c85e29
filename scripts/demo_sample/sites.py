"""The demo's sites: their project folders on disk (with two SQLite
databases and some git history for the palette's ordering) and the records
the daemon lists them with."""

import os
import sqlite3

from .common import ago, write

# name, driver, php, node, secure, kind, document root (under the folder), extra members
SITES = [
    ("shop", "laravel", "8.3", "22", True, "parked", "public", {}),
    ("blog", "wordpress", "8.2", None, False, "parked", "", {}),
    ("api", "proxy", "8.3", None, False, "linked", "", {"proxy_to": "http://127.0.0.1:3000"}),
    ("docs", "static", "8.3", "20", True, "parked", "dist", {}),
    ("legacy", "php", "8.1", None, False, "parked", "", {}),
    ("crm", "proxy", "8.3", None, True, "linked", "",
     {"proxy_to": "http://127.0.0.1:8080", "docker": True, "docker_id": "3f9c2a1b7d4e",
      "docker_running": True}),
]

# The files of each project, relative to its folder.
FILES = {
    "shop": {
        "public/index.php": "<?php require __DIR__.'/../bootstrap/app.php';\n",
        "bootstrap/app.php": "<?php // the shop's application\n",
        "artisan": "#!/usr/bin/env php\n<?php // the shop's console\n",
        ".env": "APP_NAME=Shop\nAPP_ENV=local\nDB_CONNECTION=sqlite\n",
    },
    "blog": {
        "index.php": "<?php require __DIR__.'/wp-blog-header.php';\n",
        "wp-config.php": "<?php define('DB_DIR', __DIR__.'/wp-content/database');\n",
        ".env": "DB_CONNECTION=sqlite\nDB_DATABASE=wp-content/database/blog.sqlite\n",
    },
    "api": {
        "package.json": '{"name": "api", "scripts": {"dev": "node server.js"}}\n',
        "server.js": "require('http').createServer((q, r) => r.end('ok')).listen(3000);\n",
    },
    "docs": {
        "dist/index.html": "<!doctype html><title>Docs</title><h1>Getting started</h1>\n",
        "package.json": '{"name": "docs", "scripts": {"build": "vite build"}}\n',
    },
    "legacy": {
        "index.php": "<?php include 'pages/' . ($_GET['page'] ?? 'home') . '.php';\n",
        "pages/home.php": "<h1>Welcome</h1>\n",
    },
    "crm": {
        "compose.yaml": "services:\n  app:\n    image: crm:dev\n    ports: ['8080:80']\n",
    },
}

# When each project was last worked on, in seconds before now.
GIT_ACTIVITY = {"shop": 6 * 60, "api": 3 * 3600, "blog": 2 * 86400, "docs": 9 * 86400}

SHOP_DATABASE = """
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT UNIQUE,
  created_at TEXT NOT NULL);
CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price_cents INTEGER NOT NULL,
  stock INTEGER NOT NULL DEFAULT 0);
CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers(id),
  product_id INTEGER NOT NULL REFERENCES products(id),
  quantity INTEGER NOT NULL DEFAULT 1,
  status TEXT NOT NULL DEFAULT 'paid',
  created_at TEXT NOT NULL);
CREATE INDEX orders_customer ON orders(customer_id);
CREATE INDEX orders_status ON orders(status, created_at);
INSERT INTO customers VALUES
  (1, 'Ada Lovelace', 'ada@example.test', '2026-11-02 09:14:00'),
  (2, 'Alan Turing', 'alan@example.test', '2026-11-05 17:40:00'),
  (3, 'Grace Hopper', 'grace@example.test', '2026-11-19 11:02:00'),
  (4, 'Edsger Dijkstra', 'edsger@example.test', '2026-11-28 08:30:00'),
  (5, 'Barbara Liskov', NULL, '2026-12-09 15:55:00');
INSERT INTO products VALUES
  (1, 'Mechanical keyboard', 12900, 14), (2, 'USB-C cable', 1490, 230), (3, 'Desk lamp', 3900, 0),
  (4, 'Monitor arm', 8900, 6), (5, 'Laptop stand', 4900, 31), (6, 'Notebook, dotted', 1200, 88);
INSERT INTO orders VALUES
  (1, 1, 1, 1, 'shipped', '2026-12-01 10:12:00'), (2, 2, 2, 3, 'shipped', '2026-12-02 14:40:00'),
  (3, 3, 3, 1, 'refunded', '2026-12-03 09:05:00'), (4, 1, 2, 2, 'shipped', '2026-12-04 16:21:00'),
  (5, 4, 5, 1, 'paid', '2026-12-11 12:00:00'), (6, 2, 6, 4, 'paid', '2026-12-14 18:45:00'),
  (7, 5, 4, 1, 'paid', '2026-12-16 07:31:00');
"""

BLOG_DATABASE = """
CREATE TABLE wp_users (ID INTEGER PRIMARY KEY, user_login TEXT NOT NULL, user_email TEXT NOT NULL,
  display_name TEXT NOT NULL);
CREATE TABLE wp_posts (ID INTEGER PRIMARY KEY, post_author INTEGER NOT NULL REFERENCES wp_users(ID),
  post_title TEXT NOT NULL, post_status TEXT NOT NULL, post_date TEXT NOT NULL, post_content TEXT);
CREATE TABLE wp_comments (comment_ID INTEGER PRIMARY KEY,
  comment_post_ID INTEGER NOT NULL REFERENCES wp_posts(ID), comment_author TEXT NOT NULL,
  comment_content TEXT NOT NULL, comment_approved TEXT NOT NULL DEFAULT '0');
CREATE TABLE wp_options (option_id INTEGER PRIMARY KEY, option_name TEXT UNIQUE NOT NULL,
  option_value TEXT, autoload TEXT NOT NULL DEFAULT 'yes');
INSERT INTO wp_users VALUES (1, 'admin', 'admin@blog.test', 'Site admin'),
  (2, 'margaret', 'margaret@example.test', 'Margaret Hamilton');
INSERT INTO wp_posts VALUES
  (1, 1, 'Hello world', 'publish', '2026-11-20 10:00:00', 'Welcome to the blog.'),
  (2, 2, 'Why we test on real databases', 'publish', '2026-12-05 09:30:00', 'Fakes lie.'),
  (3, 2, 'Draft: release notes', 'draft', '2026-12-16 21:10:00', NULL);
INSERT INTO wp_comments VALUES (1, 1, 'Alan', 'Nice start!', '1'), (2, 1, 'Grace', 'Subscribed.', '1'),
  (3, 2, 'Edsger', 'Testing shows the presence of bugs, not their absence.', '0');
INSERT INTO wp_options VALUES (1, 'siteurl', 'http://blog.test', 'yes'), (2, 'blogname', 'Blog', 'yes'),
  (3, 'posts_per_page', '10', 'yes');
"""

DATABASES = {"shop": ("database/database.sqlite", SHOP_DATABASE),
             "blog": ("wp-content/database/blog.sqlite", BLOG_DATABASE)}


def create_database(path, script):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(script)
    db.commit()
    db.close()


def write_git_metadata(folder, seconds_ago):
    """Just enough of a git folder for the panel to date the project's last change."""
    git = os.path.join(folder, ".git")
    write(os.path.join(git, "HEAD"), "ref: refs/heads/main\n")
    write(os.path.join(git, "logs", "HEAD"), "")
    write(os.path.join(git, "index"), "")
    when = ago(seconds_ago) / 1000
    for name in ("HEAD", "index", os.path.join("logs", "HEAD")):
        os.utime(os.path.join(git, name), (when, when))


def record(name, driver, php, node, secure, kind, root, extra, folder):
    site = {"name": name, "hostname": f"{name}.test", "path": folder,
            "document_root": os.path.join(folder, root) if root else folder,
            "driver": driver, "php": php, "secure": secure, "kind": kind, **extra}
    if node is not None:
        site["node"] = node
    return site


def make_sites(sites_dir):
    """Writes the project folders under `sites_dir`; returns the daemon's site records."""
    records = []
    for name, *fields in SITES:
        folder = os.path.join(sites_dir, name)
        for relative, text in FILES[name].items():
            write(os.path.join(folder, relative), text)
        if name in DATABASES:
            relative, script = DATABASES[name]
            create_database(os.path.join(folder, relative), script)
        if name in GIT_ACTIVITY:
            write_git_metadata(folder, GIT_ACTIVITY[name])
        records.append(record(name, *fields, folder))
    return records
