#!/usr/bin/python3
# Stands in for the command-line tool in daemon mode. Writes what it was
# started with (arguments, standard streams, session, pid) as JSON to
# $FAKE_PELTO_RECORD (and, when $FAKE_PELTO_RUNS is set, appends its pid as
# one line to that file, so that every run is counted), then, after
# $FAKE_PELTO_DELAY seconds (never when negative), listens on
# $PELTO_HOME/run/peltod.sock. Exits after $FAKE_PELTO_LIFETIME seconds in any
# case.
import json, os, socket, sys, time

start = time.monotonic()
lifetime = float(os.environ.get("FAKE_PELTO_LIFETIME", "10"))
record = {
    "argv": sys.argv[1:],
    "streams": [os.readlink("/proc/self/fd/%d" % fd) for fd in range(3)],
    "pid": os.getpid(),
    "sid": os.getsid(0),
    "pelto_home": os.environ.get("PELTO_HOME"),
}
path = os.environ["FAKE_PELTO_RECORD"]
with open(path + ".tmp", "w") as out:
    json.dump(record, out)
os.rename(path + ".tmp", path)
runs = os.environ.get("FAKE_PELTO_RUNS")
if runs:
    with open(runs, "a") as out:
        out.write("%d\n" % os.getpid())

delay = float(os.environ.get("FAKE_PELTO_DELAY", "-1"))
if delay < 0:
    time.sleep(lifetime)
    sys.exit(0)
time.sleep(delay)
run = os.path.join(os.environ["PELTO_HOME"], "run")
os.makedirs(run, exist_ok=True)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(os.path.join(run, "peltod.sock"))
server.listen(64)
server.settimeout(0.05)
while time.monotonic() - start < lifetime:
    try:
        conn, _ = server.accept()
        conn.close()
    except socket.timeout:
        pass
