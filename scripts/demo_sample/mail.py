"""The mail the demo's catcher holds: each message whole (its source built
as a mail program would send it), and its row in the list."""

from email.message import EmailMessage
from email.utils import format_datetime
from datetime import datetime

from .common import ago, stamp

# id, minutes before now, sender, recipients, subject, text body, HTML body
MAILS = [
    (5, 2, "shop@shop.test", ["ada@example.test"], "Your order #4 has shipped",
     "Hi Ada,\n\nyour order #4 (2 \u00d7 USB-C cable) is on its way.\n\nShop",
     "<h2>Your order is on its way</h2><p>Hi Ada, order <b>#4</b> (2 \u00d7 USB-C cable) has "
     "shipped.</p><p><a href=\"https://shop.test/orders/4\">Track it</a></p>"),
    (4, 17, "wordpress@blog.test", ["admin@blog.test"], "New comment on \u201cHello world\u201d",
     "Grace left a comment on \u201cHello world\u201d:\n\n  Subscribed.\n\n"
     "Approve it: http://blog.test/wp-admin/comment.php?c=2", None),
    (3, 48, "orders@api.test", ["alan@example.test", "billing@shop.test"], "Order confirmation #2",
     None,
     "<table><tr><th>Item</th><th>Qty</th><th>Price</th></tr>"
     "<tr><td>USB-C cable</td><td>3</td><td>44.70</td></tr></table><p>Thank you, Alan.</p>"),
    (2, 95, "shop@shop.test", ["grace@example.test"], "Reset your password",
     "Hi Grace,\n\nsomeone asked to reset your password. Use this link within 60 minutes:\n"
     "https://shop.test/reset/7c1e\n\nIf it was not you, ignore this mail.",
     "<p>Hi Grace,</p><p>someone asked to reset your password.</p>"
     "<p><a href=\"https://shop.test/reset/7c1e\">Choose a new password</a></p>"),
    (1, 240, "contact@legacy.test", ["owner@legacy.test"], "", None, None),
]


def source(sender, to, subject, text, html, ms):
    mail = EmailMessage()
    mail["From"] = sender
    mail["To"] = ", ".join(to)
    mail["Subject"] = subject
    mail["Date"] = format_datetime(datetime.fromtimestamp(ms / 1000).astimezone())
    if text is None and html is None:
        # A contact form that writes its own body: neither text nor HTML part.
        mail["Content-Type"] = "application/octet-stream"
        mail.set_payload("name=Sam&message=Do+you+deliver+abroad%3F")
    else:
        mail.set_content(text if text is not None else html, subtype="plain" if text else "html",
                         cte="quoted-printable")
        if text is not None and html is not None:
            mail.add_alternative(html, subtype="html", cte="quoted-printable")
    return mail.as_string().replace("\n", "\r\n")


def make_mail():
    """The list rows, newest first, and each message whole by id."""
    rows, whole = [], {}
    for id_, minutes, sender, to, subject, text, html in MAILS:
        ms = ago(minutes * 60)
        raw = source(sender, to, subject, text, html, ms)
        row = {"id": id_, "from": sender, "to": to, "subject": subject, "received_at": stamp(ms),
               "received_ms": ms, "size": len(raw.encode())}
        rows.append(row)
        whole[id_] = dict(row, raw=raw, text=text, html=html)
    return rows, whole


def summary(rows, id_):
    """The row of mail `id_`, as request chains list it."""
    return next(row for row in rows if row["id"] == id_)
