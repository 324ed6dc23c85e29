"""What the parts of the demo sample share: the clock, file writing and the
forms of the fake daemon's scenario."""

import json
import os
import time

NOW_MS = int(time.time() * 1000)


def ago(seconds):
    """Epoch milliseconds `seconds` before now."""
    return NOW_MS - int(seconds * 1000)


def clock(ms):
    """The local time of day, 23:41:07."""
    return time.strftime("%H:%M:%S", time.localtime(ms / 1000))


def stamp(ms):
    """The local date and time, 2026-12-17 23:41:07."""
    return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(ms / 1000))


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def ok(data):
    """The daemon's success reply carrying `data`."""
    return {"reply": {"ok": True, "error": None, "data": data}}


def message(text):
    """The daemon's success reply to an action."""
    return ok({"message": text})


def failure(text):
    return {"reply": {"ok": False, "error": text, "data": None}}


def by(member, cases, otherwise=None):
    """A rule that answers by the request's `member`: `cases` maps its value
    (a string, or any JSON value: 6, True, None) to the rule for it."""
    rule = {"by": member,
            "cases": {key if isinstance(key, str) else json.dumps(key): value
                      for key, value in cases.items()}}
    if otherwise is not None:
        rule["otherwise"] = otherwise
    return rule
