"""The requests the demo's proxy has seen: the log's rows, and for each one
its detail, its causal chain, its explain bundle and its code forms."""

import json
from urllib.parse import parse_qsl

from .common import ago, clock
from .logs import laravel_error
from .mail import summary

BROWSER = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)"
FORM = "application/x-www-form-urlencoded"
JSON = "application/json"

# id, seconds before now, site, method, path, status, ms, https,
# request body (content type and text, or None), SQL run, mail ids sent
REQUESTS = [
    (15, 3, "shop", "GET", "/products?page=2", 200, 42, True, None,
     ["select count(*) as aggregate from \"products\"",
      "select * from \"products\" order by \"name\" asc limit 15 offset 15"], []),
    (14, 8, "shop", "POST", "/cart", 302, 61, True, (FORM, "product_id=2&quantity=1"),
     ["select * from \"products\" where \"id\" = 2 limit 1",
      "update \"products\" set \"stock\" = 229 where \"id\" = 2"], []),
    (13, 9, "shop", "GET", "/cart", 200, 55, True, None,
     ["select * from \"products\" where \"id\" in (2)"], []),
    (12, 31, "api", "GET", "/v1/health", 200, 3, False, None, [], []),
    (11, 47, "api", "POST", "/v1/orders", 201, 128, False,
     (JSON, '{"customer_id":2,"items":[{"product_id":2,"quantity":3}],"notify":true}'),
     ["insert into orders (customer_id, product_id, quantity, status, created_at) "
      "values (2, 2, 3, 'paid', datetime('now'))"], [3]),
    (10, 75, "shop", "POST", "/checkout", 500, 612, True,
     (FORM, "customer_id=1&quantity=1&payment=card"),
     ["select * from \"customers\" where \"id\" = 1 limit 1",
      "insert into \"orders\" (\"customer_id\", \"quantity\", \"created_at\") values (1, 1, ?)"], []),
    (9, 96, "api", "GET", "/v1/reports/export?year=2026", 0, 30001, False, None, [], []),
    (8, 140, "blog", "GET", "/wp-admin/", 200, 233, False, None,
     ["SELECT option_name, option_value FROM wp_options WHERE autoload = 'yes'",
      "SELECT * FROM wp_users WHERE user_login = 'admin' LIMIT 1"], []),
    (7, 160, "blog", "POST", "/wp-comments-post.php", 302, 188, False,
     (FORM, "comment=Subscribed.&author=Grace&comment_post_ID=1"),
     ["INSERT INTO wp_comments (comment_post_ID, comment_author, comment_content) "
      "VALUES (1, 'Grace', 'Subscribed.')"], [4]),
    (6, 210, "shop", "GET", "/products/999", 404, 19, True, None,
     ["select * from \"products\" where \"id\" = 999 limit 1"], []),
    (5, 260, "legacy", "GET", "/index.php?page=about", 200, 27, False, None, [], []),
    (4, 300, "shop", "GET", "/", 200, 45, True, None,
     ["select * from \"products\" where \"stock\" > 0 order by \"id\" desc limit 6"], []),
    (3, 420, "docs", "GET", "/getting-started/", 200, 4, True, None, [], []),
    (2, 600, "api", "DELETE", "/v1/sessions/42", 204, 9, False, None, [], []),
    (1, 5700, "shop", "POST", "/forgot-password", 302, 77, True, (FORM, "email=grace%40example.test"),
     ["select * from \"customers\" where \"email\" = 'grace@example.test' limit 1"], [2]),
]


def headers(host, body, accept):
    pairs = [["host", host], ["user-agent", BROWSER], ["accept", accept],
             ["accept-language", "en-GB,en;q=0.9"]]
    if body is not None:
        pairs += [["content-type", body[0]], ["content-length", str(len(body[1]))]]
    return pairs


def entry(id_, seconds, site, method, path, status, ms, https):
    when = ago(seconds)
    return {"id": id_, "time": clock(when), "epoch_ms": when, "site": site, "method": method,
            "path": path, "status": status, "duration_ms": ms, "https": https}


def detail(row, body, accept):
    return {"id": row["id"], "method": row["method"], "host": f"{row['site']}.test",
            "path": row["path"], "https": row["https"], "status": row["status"],
            "headers": headers(f"{row['site']}.test", body, accept),
            "body": body[1] if body else "", "body_truncated": False}


def chain(row, queries, mails, mail_rows):
    start, end = row["epoch_ms"], row["epoch_ms"] + row["duration_ms"]
    step = row["duration_ms"] // (len(queries) + 1)
    events = [{"epoch_ms": start + step * (i + 1), "engine": "sqlite", "sql": sql}
              for i, sql in enumerate(queries)]
    emails = [summary(mail_rows, id_) for id_ in mails]
    return {"request": row, "window_start_ms": start, "window_end_ms": end, "emails": emails,
            "queries": events, "metrics": {"duration_ms": row["duration_ms"],
                                           "email_count": len(emails), "query_count": len(events)}}


def explain(row, request, causes):
    status, logs = row["status"], []
    what = f"{row['method']} {row['path']}"
    if status == 500:
        logs = [laravel_error()]
        text = (f"{what} failed with 500 after {row['duration_ms']} ms: the checkout inserts an "
                "order without a product_id, which the orders table requires. The error log has "
                "the exception and its trace.")
    elif status == 0:
        text = (f"{what} got no answer: the upstream at 127.0.0.1:3000 did not reply within "
                "30 seconds, so the proxy gave up.")
    elif status >= 400:
        text = f"{what} answered {status} in {row['duration_ms']} ms: no such record."
    else:
        text = (f"{what} answered {status} in {row['duration_ms']} ms after "
                f"{causes['metrics']['query_count']} queries and "
                f"{causes['metrics']['email_count']} mails.")
    return {"summary": text, "is_error": status == 0 or status >= 400, "request": request,
            "chain": causes, "logs": logs}


def php_value(value, indent=""):
    """A PHP literal for a JSON value: arrays written out one member a line."""
    if isinstance(value, dict) or isinstance(value, list):
        items = value.items() if isinstance(value, dict) else enumerate(value)
        inner = indent + "    "
        lines = [inner + (f"{php_value(k)} => " if isinstance(value, dict) else "") +
                 php_value(v, inner) + "," for k, v in items]
        return "[\n" + "\n".join(lines) + "\n" + indent + "]"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, str):
        return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"
    return json.dumps(value)


def as_code(request, status):
    """The request as curl, as an .http file and as a Pest test."""
    url = ("https://" if request["https"] else "http://") + request["host"] + request["path"]
    method, body = request["method"], request["body"]
    kind = dict(request["headers"]).get("content-type")
    curl = f"curl -X {method} '{url}'"
    http = f"{method} {url}\n"
    for name, value in request["headers"]:
        if name in ("accept", "content-type"):
            curl += f" \\\n  -H '{name}: {value}'"
            http += f"{name}: {value}\n"
    if body:
        curl += f" \\\n  --data-raw '{body}'"
        http += f"\n{body}\n"
    if kind == JSON:
        data = php_value(json.loads(body), "    ")
        call = f"$this->{method.lower()}Json('{request['path']}', {data})"
    elif body:
        call = f"$this->{method.lower()}('{request['path']}', {php_value(dict(parse_qsl(body)), '    ')})"
    else:
        call = f"$this->{method.lower()}('{request['path']}')"
    pest = (f"it('answers {method} {request['path']} with {status}', function () {{\n"
            f"    $response = {call};\n\n"
            f"    $response->assertStatus({status});\n}});\n")
    return {"curl": curl, "http": http, "pest": pest}


def make_requests(mail_rows):
    """The log rows, newest first, and by id: detail, chain, explain bundle, code."""
    rows, by_id = [], {}
    for id_, seconds, site, method, path, status, ms, https, body, queries, mails in REQUESTS:
        row = entry(id_, seconds, site, method, path, status, ms, https)
        accept = JSON if site == "api" else "text/html,application/xhtml+xml"
        request = detail(row, body, accept)
        causes = chain(row, queries, mails, mail_rows)
        rows.append(row)
        by_id[id_] = {"detail": request, "chain": causes, "explain": explain(row, request, causes),
                      "code": as_code(request, status)}
    return rows, by_id
