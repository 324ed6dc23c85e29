#!/usr/bin/env python3
"""Milliseconds per edit through pelto-bridge, one table against another.

    edits.py --bridge BRIDGE --key KEY --small TABLE --big TABLE
             [--keys-as FORMAT] [--rounds N] [--calls M]
        prints "SMALL_MS BIG_MS": the median, over N rounds, of the
        milliseconds per db_update_cell call when one bridge process makes
        M calls on one table and then M on the other (which table goes first
        alternates from round to round).

Each call edits column `v` of the row whose key `id` is a number from 1 to
1000 (both tables hold those rows), written with FORMAT ("{}" for the number
itself, "{}.5" for a key stored as a real); each call writes a new value, so
every edit changes its row. One process answers every call: start-up and
db_connections are left out, the answer line's trip included. Any failed call
stops the measurement.
"""

import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import time


def send(proc, id_, cmd, **args):
    proc.stdin.write((json.dumps({"id": id_, "cmd": cmd, "args": args}) + "\n").encode())
    proc.stdin.flush()
    line = proc.stdout.readline()
    answer = json.loads(line) if line else {"error": "no answer"}
    if not answer.get("ok"):
        sys.exit(f"edits: {cmd} failed: {answer.get('error')!r}")
    return answer["value"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--small", required=True)
    parser.add_argument("--big", required=True)
    parser.add_argument("--keys-as", default="{}")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--calls", type=int, default=30)
    a = parser.parse_args()
    proc = subprocess.Popen([a.bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    send(proc, 0, "db_connections")
    ids = random.Random(7)
    token = f"{os.getpid()}-{time.time_ns()}"
    times = {a.small: [], a.big: []}
    call = 1
    for round_ in range(a.rounds):
        order = [a.small, a.big] if round_ % 2 == 0 else [a.big, a.small]
        for table in order:
            start = time.perf_counter_ns()
            for _ in range(a.calls):
                key = a.keys_as.format(ids.randint(1, 1000))
                written = send(proc, call, "db_update_cell", key=a.key, table=table, column="v",
                               value=f"edit {token} {call}", pk=[["id", key]])
                if written != 1:
                    sys.exit(f"edits: {table} id {key}: {written} rows written")
                call += 1
            times[table].append((time.perf_counter_ns() - start) / 1e6 / a.calls)
    proc.stdin.close()
    proc.wait()
    print(f"{statistics.median(times[a.small]):.2f} {statistics.median(times[a.big]):.2f}")


if __name__ == "__main__":
    main()
