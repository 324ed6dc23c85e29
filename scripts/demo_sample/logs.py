"""The demo's log files: written to disk where the daemon would find them,
and the sources and entries it answers with."""

import os

from .common import ago, stamp, write

LARAVEL_TRACE = """#0 vendor/laravel/framework/src/Illuminate/Database/Connection.php(580): PDOStatement->execute()
#1 vendor/laravel/framework/src/Illuminate/Database/Query/Builder.php(3507): Illuminate\\Database\\Connection->insert()
#2 app/Http/Controllers/CheckoutController.php(41): Illuminate\\Database\\Eloquent\\Model->save()
#3 vendor/laravel/framework/src/Illuminate/Routing/Controller.php(54): App\\Http\\Controllers\\CheckoutController->store()
#4 {main}"""

CHECKOUT_ERROR = ("SQLSTATE[23000]: Integrity constraint violation: 19 NOT NULL constraint failed: "
                  "orders.product_id (Connection: sqlite, SQL: insert into \"orders\" (\"customer_id\", "
                  f"\"quantity\", \"created_at\") values (1, 1, {stamp(ago(75))}))")

# Per source: its name, its path (relative to the sites folder, or to the
# home when it starts with "home:"), its kind, and its entries, newest first:
# level, seconds before now, message, context.
SOURCES = [
    ("shop · laravel.log", "shop/storage/logs/laravel.log", "laravel", [
        ("ERROR", 75, CHECKOUT_ERROR, LARAVEL_TRACE),
        ("WARNING", 80, "Cart total recalculated: the price of product 2 changed since it was added",
         '{"cart":"9f2c","product_id":2,"old":1390,"new":1490}'),
        ("INFO", 128, "Order #7 paid by barbara (card ending 4242)", None),
        ("INFO", 600, "Queue worker started on connection sqlite, queue default", None),
        ("DEBUG", 610, "Cache store file cleared", None),
        ("NOTICE", 3600, "Mail sent: Your order #4 has shipped", '{"to":"ada@example.test"}'),
        ("ERROR", 7200, "Stripe webhook signature mismatch for event evt_1QxR", '{"bucket":"stripe"}'),
        ("INFO", 7260, "Application up", None),
    ]),
    ("blog · debug.log", "blog/wp-content/debug.log", "wordpress", [
        ("WARNING", 150, "Undefined array key \"sidebar\" in wp-content/themes/plain/functions.php on line 88",
         None),
        ("NOTICE", 900, "Function wp_enqueue_script was called incorrectly", None),
        ("ERROR", 86400, "Uncaught Error: Call to undefined function imagewebp()",
         "in wp-includes/class-wp-image-editor-gd.php:512"),
    ]),
    ("php-fpm 8.3", "home:logs/php-fpm-8.3.log", "php", [
        ("NOTICE", 300, "[pool shop] child 48211 started", None),
        ("WARNING", 4000, "[pool shop] seems busy (you may need to increase pm.max_children)", None),
        ("NOTICE", 7300, "fpm is running, pid 4242", None),
    ]),
    ("MariaDB", "home:logs/mariadb.err", "service", [
        ("Note", 7350, "mariadbd: ready for connections. Version: '10.11.6'  socket: 'mysql.sock'  port: 3306",
         None),
        ("Warning", 7352, "Aborted connection 12 to db: 'blog' user: 'root' (Got an error reading communication packets)",
         None),
    ]),
    ("Redis", "home:logs/redis.log", "service", [
        ("notice", 840, "Server stopped after 14 minutes without clients (on demand)", None),
        ("notice", 1800, "Ready to accept connections tcp", None),
    ]),
    ("Pelto daemon", "home:logs/peltod.log", "daemon", [
        ("INFO", 20, "hook captured: POST /__pelto/hooks/stripe", None),
        ("INFO", 2820, "tunnel up: shop.test", None),
        ("INFO", 7400, "daemon started; serving 6 sites on .test", None),
        ("", 7401, "listening on 127.0.0.1:80 and 127.0.0.1:443", None),
    ]),
]


def entry(level, seconds_ago, text, context):
    item = {"level": level, "datetime": stamp(ago(seconds_ago)) if level else "",
            "message": text}
    if context is not None:
        item["context"] = context
    return item


def log_text(kind, entries):
    """The file as the program that writes it would, oldest first."""
    lines = []
    for item in reversed(entries):
        if kind == "laravel":
            line = f"[{item['datetime']}] local.{item['level']}: {item['message']}"
        else:
            line = f"{item['datetime']} [{item['level']}] {item['message']}".strip()
        lines.append(line)
        if "context" in item:
            lines.append(item["context"])
    return "\n".join(lines) + "\n"


def make_logs(sites_dir, home):
    """Writes the log files; returns the sources and, by path, their entries."""
    sources, entries = [], {}
    for name, relative, kind, rows in SOURCES:
        if relative.startswith("home:"):
            path = os.path.join(home, relative[len("home:"):])
        else:
            path = os.path.join(sites_dir, relative)
        items = [entry(*row) for row in rows]
        write(path, log_text(kind, items))
        sources.append({"name": name, "path": path, "kind": kind})
        entries[path] = items
    return sources, entries


def laravel_error():
    """The shop's checkout error as the log lists it."""
    return entry(*SOURCES[0][3][0])
