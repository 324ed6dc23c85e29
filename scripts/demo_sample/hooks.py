"""The webhooks the demo has captured under /__pelto/hooks/, and the
tunnels through which some of them came."""

import json

from .common import ago, clock
from .requests import FORM, JSON, as_code

STRIPE_PAID = {"id": "evt_3QxS", "type": "payment_intent.succeeded", "livemode": False,
               "data": {"object": {"id": "pi_3QxS", "amount": 4470, "currency": "eur",
                                   "metadata": {"order_id": "2"}}}}
GITHUB_PUSH = {"ref": "refs/heads/main", "before": "9f2c1e0", "after": "4b7d2a9",
               "repository": {"full_name": "acme/shop"},
               "commits": [{"id": "4b7d2a9", "message": "Checkout: keep the product id"}]}
STRIPE_CUSTOMER = {"id": "evt_3QwA", "type": "customer.created", "livemode": False,
                   "data": {"object": {"id": "cus_R2x", "email": "grace@example.test"}}}

# id, seconds before now, bucket, path after the bucket, body type, body, extra headers
HOOKS = [
    (4, 20, "stripe", "", JSON, json.dumps(STRIPE_PAID, separators=(",", ":")),
     [["stripe-signature", "t=1766015431,v1=5257a869e7ecebeda32affa62cdca3fa51cad7e7"]]),
    (3, 95, "github", "", JSON, json.dumps(GITHUB_PUSH, separators=(",", ":")),
     [["x-github-event", "push"], ["x-github-delivery", "72d3162e-cc78-11e3-81ab-4c9367dc0958"]]),
    (2, 400, "stripe", "", JSON, json.dumps(STRIPE_CUSTOMER, separators=(",", ":")),
     [["stripe-signature", "t=1766015051,v1=0ad1e9c1f3b2d8c47a6e5f2e0f3c1a7b9d4e6f80"]]),
    (1, 1300, "twilio", "/sms", FORM, "From=%2B15550100&Body=Is+my+order+shipped%3F&MessageSid=SM1",
     [["x-twilio-signature", "0WkHq9Tb2nYwVq5cXd1c3YxR0pE="]]),
]

# The shop is shared: its tunnel and the requests that came through it.
TUNNEL_HOST = "shop-7f3a.tunnel.example.net"
# seconds before now, method, path, status, ms
TUNNEL_REQUESTS = [
    (20, "POST", "/__pelto/hooks/stripe", 200, 6),
    (95, "POST", "/__pelto/hooks/github", 200, 5),
    (130, "GET", "/products", 200, 51),
    (131, "GET", "/build/assets/app-4f2a.css", 200, 3),
    (400, "POST", "/__pelto/hooks/stripe", 200, 7),
    (1500, "GET", "/wp-login.php", 404, 12),
    (2100, "GET", "/checkout", 0, 30002),
    (2760, "GET", "/", 302, 18),
]


def make_hooks(host):
    """The hook rows, newest first, and by id: the detail and the code forms."""
    rows, by_id = [], {}
    for id_, seconds, bucket, rest, kind, body, extra in HOOKS:
        when = ago(seconds)
        path = f"/__pelto/hooks/{bucket}{rest}"
        rows.append({"id": id_, "time": clock(when), "epoch_ms": when, "site": bucket,
                     "method": "POST", "path": path, "status": 200, "duration_ms": 2,
                     "https": True})
        detail = {"id": id_, "method": "POST", "host": host, "path": path, "https": True,
                  "status": 200,
                  "headers": [["host", host], ["user-agent", f"{bucket.capitalize()}-Hookshot/1.0"],
                              ["content-type", kind], ["content-length", str(len(body))], *extra],
                  "body": body, "body_truncated": False}
        by_id[id_] = {"detail": detail, "code": as_code(detail, 200)}
    return rows, by_id


def tunnel(host, public_host, started_ms, count):
    return {"site": host, "public_url": f"https://{public_host}", "public_host": public_host,
            "started_at_ms": started_ms, "request_count": count}


def make_tunnels(sites):
    """The shop's tunnel, its requests, and by site name the list `tunnel_start`
    answers with: the new tunnel first."""
    shop = tunnel("shop.test", TUNNEL_HOST, ago(47 * 60), 23)
    requests = [{"site": "shop.test", "at_unix_ms": ago(seconds), "method": method, "path": path,
                 "status": status, "duration_ms": ms}
                for seconds, method, path, status, ms in TUNNEL_REQUESTS]
    started = {}
    for site in sites:
        name = site["name"]
        fresh = shop if name == "shop" else tunnel(
            site["hostname"], f"{name}-2c9e.tunnel.example.net", ago(0), 0)
        started[name] = [fresh] + ([] if name == "shop" else [shop])
    return [shop], requests, started
