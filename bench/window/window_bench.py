"""Window benchmark: time from process start to the page's first paint, and the
memory of the application with all its web processes, for each way of drawing
the web view, over several runs.

    window_bench.py <build folder> [--runs N] [--settle SECONDS]
    window_bench.py <build folder> --idle [--compare OTHER_BUILD] [--runs N] [--idle-settle S]

Runs inside a private X server and D-Bus session (see bench/window/run). Every
run starts build/pelto-gui afresh (own data and cache folders) against one
fake daemon answering the demo's sample environment, and ends it with Ctrl+Q
or by ending the driver session. With --idle it measures instead the CPU time
the whole process tree takes over 10 s with nothing changing, with the window
shown and then hidden, for this build and (--compare) another one, started
in turn. See bench/README.md, section "Window"."""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "shell"))
from webdriver import Driver, WebDriverError  # noqa: E402
from x11 import Display  # noqa: E402

# The ways of drawing the web view compared side by side: a name and the
# environment the application starts with.
VARIANTS = (
    ("compositing off (policy never)", {}),
    ("compositing on (WebKit default)", {"PELTO_WEBKIT_COMPOSITING": "1"}),
)

# One pixel of the window, in the toolbar's empty middle: the splash's
# background while the splash covers the page, the toolbar's background
# (#f5f6fa light, #1a1b26 dark) once the shell is on screen.
PROBE = (700, 4)
SPLASH_BACKGROUND = 0x16161E
STABLE_S = 0.3  # the probe's value counts as final once it has held this long
POLL_S = 0.002

# What each run reports, in the order printed: key, label, unit.
MEASURES = (
    ("fcp", "first contentful paint (page)", "ms"),
    ("navigation", "navigation start (page)", "ms"),
    ("mapped", "window mapped (screen)", "ms"),
    ("first_frame", "first page frame (screen)", "ms"),
    ("shell", "shell on screen (screen)", "ms"),
    ("pss_shown", "PSS, shell on screen", "MB"),
    ("pss_settled", "PSS, settled", "MB"),
)
KINDS = (("pelto-gui", "application"), ("WebKitWebProces", "web process"),
         ("WebKitNetworkPr", "network process"))


def process_table():
    """pid -> (parent pid, comm) for every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
        except OSError:
            continue
        table[int(entry)] = (int(tail.split()[1]), head.split("(", 1)[1])
    return table


def tree(root):
    """`root` and all its descendants: pid -> comm."""
    table = process_table()
    found = {root: table.get(root, (0, "?"))[1]}
    grew = True
    while grew:
        grew = False
        for pid, (parent, comm) in table.items():
            if parent in found and pid not in found:
                found[pid] = comm
                grew = True
    return found


def pss_kib(pid):
    """Proportional set size of one process in KiB (0 once it is gone)."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def memory(root):
    """PSS in KiB of `root` and its descendants: the total and per kind."""
    per_kind = {}
    for pid, comm in tree(root).items():
        kind = next((k for prefix, k in KINDS if comm.startswith(prefix)), "other")
        per_kind[kind] = per_kind.get(kind, 0) + pss_kib(pid)
    return sum(per_kind.values()), per_kind


def other_web_processes(root):
    """WebKit helper processes on the machine outside `root`'s tree: the shared
    pages they map with ours lower our PSS while they run."""
    ours = tree(root)
    return sum(1 for pid, (_, comm) in process_table().items()
               if comm.startswith(("WebKitWebProces", "WebKitNetworkPr")) and pid not in ours)


def gl_threads(root):
    """Software GL (Mesa llvmpipe) rasteriser threads per kind of process in
    the tree: there are some only while the web view composites with GL."""
    counts = {}
    for pid, comm in tree(root).items():
        kind = next((k for prefix, k in KINDS if comm.startswith(prefix)), comm)
        try:
            names = [open(f"/proc/{pid}/task/{t}/comm").read() for t in os.listdir(f"/proc/{pid}/task")]
        except OSError:
            continue
        counts[kind] = counts.get(kind, 0) + sum(n.startswith("llvmpipe") for n in names)
    return counts


IDLE_S = 10.0  # the span over which idle CPU is measured
TICK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(root):
    """User and system CPU time of `root` and its descendants, in clock ticks."""
    total = 0
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total


def idle_cpu(root, span=IDLE_S):
    """Percent of one core the tree used over `span` seconds."""
    before, start = cpu_ticks(root), time.monotonic()
    time.sleep(span)
    return (cpu_ticks(root) - before) / TICK / (time.monotonic() - start) * 100


class ScreenWatch(threading.Thread):
    """Watches the probe pixel of the window from its own X connection and
    notes the wall-clock times at which the window became readable (mapped),
    first showed the page (the splash background) and showed the shell (the
    probe's final value, after the splash)."""

    def __init__(self, timeout=60.0):
        super().__init__(daemon=True)
        self.times = {}
        self.first_pixel = None
        self.shell_shown = threading.Event()
        self.timeout = timeout
        self.cancel = False

    def run(self):
        display = Display()
        try:
            self.watch(display)
        finally:
            display.close()
            self.shell_shown.set()

    def watch(self, display):
        deadline = time.time() + self.timeout
        try:
            window = display.find("Pelto", timeout=self.timeout, poll=POLL_S)
        except RuntimeError:
            return
        last, since = None, None
        while time.time() < deadline and not self.cancel:
            value = display.pixel(window, *PROBE)
            now = time.time()
            if value is not None:
                if "mapped" not in self.times:
                    self.times["mapped"] = now
                    self.first_pixel = value
                if "first_frame" not in self.times:
                    if value == SPLASH_BACKGROUND:
                        self.times["first_frame"] = now
                elif value != last:
                    last, since = value, now
                elif value != SPLASH_BACKGROUND and now - since >= STABLE_S:
                    self.times["shell"] = since
                    return
            time.sleep(POLL_S)


PAGE_TIMES = """
const fcp = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
return {origin: performance.timeOrigin, fcp: fcp ? fcp.startTime : null,
        drift: performance.timeOrigin + performance.now() - Date.now()};
"""


class Bench:
    def __init__(self, build, work, settle):
        self.app = os.path.join(build, "pelto-gui")
        self.work = work
        self.settle = settle
        self.count = 0
        self.driver = None
        self.gl = {}

    def wrapper(self, env):
        """A script that notes the wall-clock time and then becomes the
        application, with its own data and cache folders and `env`."""
        self.count += 1
        run = os.path.join(self.work, f"run-{self.count}")
        os.makedirs(run)
        path = os.path.join(run, "app.sh")
        exports = {"XDG_DATA_HOME": os.path.join(run, "data"),
                   "XDG_CACHE_HOME": os.path.join(run, "cache"), **env}
        with open(path, "w") as f:
            f.write("#!/bin/bash\n")
            for name, value in exports.items():
                f.write(f"export {name}='{value}'\n")
            f.write(f'printf "%s\\n" "$EPOCHREALTIME" > "{run}/start"\n')
            f.write(f'exec "{self.app}" "$@"\n')
        os.chmod(path, 0o755)
        return path, os.path.join(run, "start")

    def observe(self, pid, watch, start, name):
        """Waits for the shell on screen, samples memory then and once settled."""
        watch.shell_shown.wait()
        if "shell" not in watch.times:
            raise RuntimeError(f"the shell never showed ({watch.times})")
        shown, _ = memory(pid)
        others = other_web_processes(pid)
        time.sleep(self.settle)
        settled, kinds = memory(pid)
        others = max(others, other_web_processes(pid))
        self.gl.setdefault(name, gl_threads(pid))
        result = {k: (t - start) * 1000 for k, t in watch.times.items()}
        result.update(first_dark=watch.first_pixel == SPLASH_BACKGROUND,
                      pss_shown=shown / 1024, pss_settled=settled / 1024, others=others,
                      **{f"kind:{k}": v / 1024 for k, v in kinds.items()})
        return result

    def driven(self, name, env):
        """A start by WebKitWebDriver (--automation), which also reads the
        page's own paint timing."""
        path, start_file = self.wrapper(env)
        watch = ScreenWatch()
        watch.start()
        session = self.driver.session(path, ["--automation"])
        try:
            start = read_start(start_file)
            pid = only_child(self.driver.proc.pid, "pelto-gui")
            result = self.observe(pid, watch, start, name)
            page = session.run(PAGE_TIMES)
            if abs(page["drift"]) > 5:
                raise RuntimeError(f"page clock and wall clock disagree by {page['drift']} ms")
            result["navigation"] = page["origin"] - start * 1000
            if page["fcp"] is not None:
                result["fcp"] = page["origin"] + page["fcp"] - start * 1000
        finally:
            watch.cancel = True
            session.delete()
        wait_gone(pid)
        return result

    def plain(self, name, env):
        """A start as a user's: no automation, no driver."""
        path, start_file = self.wrapper(env)
        watch = ScreenWatch()
        watch.start()
        app = subprocess.Popen([path])
        try:
            result = self.observe(app.pid, watch, read_start(start_file), name)
            display = Display()
            try:
                display.ctrl_key("q", display.find("Pelto"))
            finally:
                display.close()
            app.wait(20)
        finally:
            watch.cancel = True
            if app.poll() is None:
                app.kill()
                app.wait()
        wait_gone(app.pid)
        return result


    def idle(self, env):
        """A user's start; once the shell has been on screen for `settle`
        seconds, the tree's CPU over IDLE_S shown, then the same once the
        window is closed into the tray."""
        path, start_file = self.wrapper(env)
        watch = ScreenWatch()
        watch.start()
        app = subprocess.Popen([path])
        try:
            read_start(start_file)
            watch.shell_shown.wait()
            if "shell" not in watch.times:
                raise RuntimeError(f"the shell never showed ({watch.times})")
            time.sleep(self.settle)
            result = {"cpu_shown": idle_cpu(app.pid)}
            display = Display()
            try:
                window = display.find("Pelto")
                display.request_close(window)
                display.wait_viewable(window, False)
            finally:
                display.close()
            time.sleep(self.settle)
            result["cpu_hidden"] = idle_cpu(app.pid)
        finally:
            watch.cancel = True
            app.terminate()
            try:
                app.wait(20)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        wait_gone(app.pid)
        return result

def read_start(path, timeout=20.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(path):
            text = open(path).read().strip()
            if text:
                return float(text)
        time.sleep(0.01)
    raise RuntimeError("the application did not start")


def only_child(parent, comm):
    pids = [pid for pid, (ppid, c) in process_table().items() if ppid == parent and c == comm]
    if len(pids) != 1:
        raise RuntimeError(f"expected one {comm} under {parent}, found {pids}")
    return pids[0]


def wait_gone(pid, timeout=20.0):
    """Waits until `pid` and its helpers are gone, so that runs do not overlap."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if not any(p == pid or pp == pid for p, (pp, _) in process_table().items()):
            return
        time.sleep(0.05)
    raise RuntimeError(f"process {pid} or its helpers did not end")


def start_daemon(build, work):
    """The fake daemon with the demo's sample environment, under its own PELTO_HOME."""
    scenario = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "demo-sample.py"), work],
                              capture_output=True, text=True, check=True).stdout
    path = os.path.join(work, "scenario.json")
    with open(path, "w") as f:
        f.write(scenario)
    home = os.path.join(work, "home")
    daemon = subprocess.Popen([os.path.join(build, "fake-daemon"), "--scenario", path,
                               "--die-with-parent"], env=dict(os.environ, PELTO_HOME=home),
                              stdout=subprocess.PIPE, text=True)
    if daemon.stdout.readline().strip() != "ready":
        raise RuntimeError("the fake daemon did not start")
    os.environ["PELTO_HOME"] = home
    return daemon


def summary(values):
    return statistics.median(values), min(values), max(values)


def report(results, runs, settle, gl):
    print(f"\n{runs} runs of each; times from process start; PSS of pelto-gui and all its"
          f" descendants; settled = {settle:g} s after the shell is on screen\n")
    print("| drawing | start | measure | median | min | max |")
    print("|---|---|---|---:|---:|---:|")
    for (name, mode), rows in results.items():
        for key, label, unit in MEASURES:
            values = [r[key] for r in rows if key in r]
            if not values:
                continue
            med, lo, hi = summary(values)
            print(f"| {name} | {mode} | {label} | {med:.0f} {unit} | {lo:.0f} | {hi:.0f} |")
    print("\nPSS once settled by kind of process, median MB:\n")
    kinds = sorted({k for rows in results.values() for r in rows for k in r if k.startswith("kind:")})
    print("| drawing | start | " + " | ".join(k[5:] for k in kinds) + " |")
    print("|---|---|" + "---:|" * len(kinds))
    for (name, mode), rows in results.items():
        cells = [f"{statistics.median([r.get(k, 0) for r in rows]):.1f}" for k in kinds]
        print(f"| {name} | {mode} | " + " | ".join(cells) + " |")
    print("\nThe window's first pixels (at mapping) in the splash's colour: " + "; ".join(
        f"{name}, {mode}: {sum(r['first_dark'] for r in rows)} of {len(rows)} runs"
        for (name, mode), rows in results.items()))
    others = [r["others"] for rows in results.values() for r in rows]
    print(f"\nOther WebKit processes on the machine while memory was sampled: none in"
          f" {others.count(0)} of {len(others)} runs, at most {max(others)}.")
    print("\nllvmpipe (software GL) threads: " + "; ".join(
        f"{name}: " + ", ".join(f"{kind} {n}" for kind, n in sorted(counts.items()))
        for name, counts in gl.items()))


def idle_main(build, args):
    """Idle CPU of this build and, with --compare, of another, started in turn."""
    builds = [("this build", build)]
    if args.compare:
        builds.append(("compared build", os.path.abspath(args.compare)))
    work = tempfile.mkdtemp(prefix="pelto-bench-window-")
    daemon = start_daemon(build, work)
    benches = {}
    for i, (name, path) in enumerate(builds):
        os.makedirs(os.path.join(work, f"build-{i}"))
        benches[name] = Bench(path, os.path.join(work, f"build-{i}"), args.idle_settle)
    results = {name: [] for name, _ in builds}
    try:
        for i in range(args.runs):
            order = builds if i % 2 == 0 else builds[::-1]
            for name, _ in order:
                results[name].append(benches[name].idle({}))
            print(f"run {i + 1} of {args.runs} done", file=sys.stderr, flush=True)
    except (RuntimeError, subprocess.TimeoutExpired) as e:
        print(f"bench/window: {e}", file=sys.stderr)
        return 1
    finally:
        daemon.terminate()
        daemon.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"\n{args.runs} runs of each, in turn; CPU of pelto-gui and all its descendants over"
          f" {IDLE_S:g} s, in % of one core; median (min–max), then every run\n")
    print("| build | window | median | min | max | runs |")
    print("|---|---|---:|---:|---:|---|")
    for name, path in builds:
        for key, label in (("cpu_shown", "shown"), ("cpu_hidden", "hidden in the tray")):
            values = [r[key] for r in results[name]]
            med, lo, hi = summary(values)
            runs = ", ".join(f"{v:.1f}" for v in values)
            print(f"| {name} ({path}) | {label} | {med:.2f} | {lo:.2f} | {hi:.2f} | {runs} |")
    return 0

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "7")))
    parser.add_argument("--settle", type=float, default=5.0)
    parser.add_argument("--idle", action="store_true", help="measure idle CPU instead")
    parser.add_argument("--idle-settle", type=float, default=30.0,
                        help="with --idle: seconds the shell is left alone before each measurement")
    parser.add_argument("--compare", help="with --idle: another build folder, measured in turn")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.idle:
        return idle_main(build, args)

    work = tempfile.mkdtemp(prefix="pelto-bench-window-")
    daemon = start_daemon(build, work)
    bench = Bench(build, work, args.settle)
    bench.driver = Driver(open(os.path.join(work, "driver.log"), "w"))
    modes = (("driven", bench.driven), ("plain", bench.plain))
    results = {(name, mode): [] for name, _ in VARIANTS for mode, _ in modes}
    try:
        # One start of each first, not counted: it fills the page cache.
        for name, env in VARIANTS:
            for _, start in modes:
                start(name, env)
        for i in range(args.runs):
            order = VARIANTS if i % 2 == 0 else tuple(reversed(VARIANTS))
            for name, env in order:
                for mode, start in modes:
                    results[(name, mode)].append(start(name, env))
            print(f"run {i + 1} of {args.runs} done", file=sys.stderr, flush=True)
    except (WebDriverError, RuntimeError, subprocess.TimeoutExpired) as e:
        print(f"bench/window: {e}", file=sys.stderr)
        return 1
    finally:
        bench.driver.stop()
        daemon.terminate()
        daemon.wait()
        shutil.rmtree(work, ignore_errors=True)
    report(results, args.runs, args.settle, bench.gl)
    return 0


if __name__ == "__main__":
    sys.exit(main())
