#!/usr/bin/env python3
"""Wall times of db_query through pelto-bridge and of an engine's own client.

    measure.py --runs N --bridge BRIDGE --key KEY --sql SQL -- CLIENT ARGS...
        prints "BRIDGE_MS CLIENT_MS": the median whole-process wall times of
        N runs of each, taken in turn (bridge, client, bridge, client, ...).
    measure.py --runs N --bridge BRIDGE --key KEY --sql SQL --versus OTHER
        prints "BRIDGE_MS OTHER_MS": the same bridge run with two builds of
        pelto-bridge, taken in turn (which goes first alternates).
    measure.py --runs N --bridge BRIDGE --key KEY --sql SQL --calls M
        prints the median, over N bridge processes, of the milliseconds per
        db_query call when one process answers M calls one after another
        (start-up and db_connections left out).

A bridge run starts pelto-bridge afresh, sends db_connections (the registry
of a new process is empty), waits for its answer, sends the one db_query
call, closes standard input and reads the answer; the time runs from the
start of the process to its end. The bridge takes PELTO_HOME from the
environment, where a fake daemon lists the sites. A client runs with its
output thrown away. Any failed call or client stops the measurement.
"""

import argparse
import json
import statistics
import subprocess
import sys
import time


def call(id_, cmd, **args):
    return (json.dumps({"id": id_, "cmd": cmd, "args": args}) + "\n").encode()


def expect_ok(line, id_, what):
    # The bridge writes "id" and "ok" first; the rest need not be parsed.
    if not line.startswith(b'{"id":%d,"ok":true,' % id_):
        answer = json.loads(line) if line else {"error": "no answer"}
        sys.exit(f"measure: {what} failed: {answer.get('error')!r}")


def connect(proc):
    proc.stdin.write(call(0, "db_connections"))
    proc.stdin.flush()
    expect_ok(proc.stdout.readline(), 0, "db_connections")


def bridge_run(bridge, key, sql):
    start = time.perf_counter_ns()
    proc = subprocess.Popen([bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    connect(proc)
    proc.stdin.write(call(1, "db_query", key=key, sql=sql))
    proc.stdin.close()
    out = proc.stdout.read()
    status = proc.wait()
    elapsed = time.perf_counter_ns() - start
    if status != 0:
        sys.exit(f"measure: pelto-bridge exited with {status}")
    expect_ok(out, 1, "db_query")
    return elapsed / 1e6


def client_run(command):
    start = time.perf_counter_ns()
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
    return (time.perf_counter_ns() - start) / 1e6


def per_call(bridge, key, sql, calls):
    proc = subprocess.Popen([bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    connect(proc)
    start = time.perf_counter_ns()
    for i in range(calls):
        proc.stdin.write(call(i + 1, "db_query", key=key, sql=sql))
        proc.stdin.flush()
        expect_ok(proc.stdout.readline(), i + 1, "db_query")
    elapsed = time.perf_counter_ns() - start
    proc.stdin.close()
    proc.wait()
    return elapsed / 1e6 / calls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--bridge", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--sql", required=True)
    parser.add_argument("--calls", type=int)
    parser.add_argument("--versus", help="another pelto-bridge, run in turn with this one")
    parser.add_argument("client", nargs="*")
    a = parser.parse_args()
    if a.calls and a.versus:
        ours, other = [], []
        for i in range(a.runs):
            pair = [(ours, a.bridge), (other, a.versus)]
            for times, bridge in pair if i % 2 == 0 else pair[::-1]:
                times.append(per_call(bridge, a.key, a.sql, a.calls))
        spread = lambda t: f"{min(t):.2f}–{max(t):.2f}"  # noqa: E731
        print(f"{statistics.median(ours):.2f} {spread(ours)} {statistics.median(other):.2f} {spread(other)}")
        return
    if a.calls:
        times = [per_call(a.bridge, a.key, a.sql, a.calls) for _ in range(a.runs)]
        print(f"{statistics.median(times):.2f}")
        return
    if a.versus:
        ours, theirs = [], []
        for i in range(a.runs):
            # Which build goes first changes from run to run.
            if i % 2 == 0:
                ours.append(bridge_run(a.bridge, a.key, a.sql))
                theirs.append(bridge_run(a.versus, a.key, a.sql))
            else:
                theirs.append(bridge_run(a.versus, a.key, a.sql))
                ours.append(bridge_run(a.bridge, a.key, a.sql))
        print(f"{statistics.median(ours):.1f} {statistics.median(theirs):.1f}")
        return
    if not a.client:
        parser.error("a client command is needed after --")
    ours, theirs = [], []
    for _ in range(a.runs):
        ours.append(bridge_run(a.bridge, a.key, a.sql))
        theirs.append(client_run(a.client))
    print(f"{statistics.median(ours):.1f} {statistics.median(theirs):.1f}")


if __name__ == "__main__":
    main()
