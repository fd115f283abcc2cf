"""monitor --reconnect against tools/module-sim.py: how soon a replugged
module is read again, and what a monitor costs while it waits.

Replug: the simulator's device vanishes and is made again (its link removed
and re-created, as udev does); measured from the moment the device is
there again. "reopened" is the monitor's own part: from the device's
return to the monitor opening it, both instants in the simulator's log on
one clock. "first reading" is from the device's return to the first
reading on the monitor's standard output. The floor is the same replug
with an ideal reader in this script: it tries to open the device every
millisecond (a busy wait no service would do), reads the first report and
its quiet gap (the monitor's --gap, 20 ms), so what is left is the
module's own time to its first report.

Waiting: the processor time (user + system, from wait4) of a monitor that
waits for a port that is away, beside `sleep` for the same time.

Usage: reconnect_bench.py SENSORCTL [--replugs N] [--wait-seconds S]
Prints Markdown tables for docs/benchmarks.md."""

import argparse
import os
import random
import select
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sim"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sensorctl"))
from localbroker import Broker  # noqa: E402
from simharness import Simulator  # noqa: E402

PERIOD_S = 0.05   # the module's sending period here: its first report soon after the return
GAP_MS = 20       # sensorctl's default quiet gap that ends a report


class LineClock:
    """Each line of a pipe with the monotonic instant it arrived."""

    def __init__(self, stream):
        self.lines = []
        self.changed = threading.Condition()
        self.thread = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for line in stream:
            with self.changed:
                self.lines.append((time.monotonic(), line))
                self.changed.notify_all()

    def wait_count(self, count, timeout=10):
        with self.changed:
            if not self.changed.wait_for(lambda: len(self.lines) >= count, timeout):
                raise SystemExit("no reading in %s s" % timeout)
            return self.lines[count - 1][0]


def replugs_of_monitor(tool, runs):
    sim = Simulator("--period", str(PERIOD_S), "--grace", "0", "--gap", "0", devices=True)
    try:
        device = os.path.join(sim.devices, "COM5")
        process = subprocess.Popen([tool, "--port", device, "--format", "json", "monitor",
                                    "--reconnect"], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        clock = LineClock(process.stdout)
        reopened, first = [], []
        try:
            clock.wait_count(3)
            for _ in range(runs):
                sim.ask("vanish COM5")
                # Away for a while, and for no round number of retries: the
                # return falls anywhere between two of the monitor's attempts.
                time.sleep(0.3 + random.uniform(0, 0.1))
                count = len(clock.lines)
                back = time.monotonic()
                sim.ask("restart COM5")
                arrived = clock.wait_count(count + 1)
                first.append((arrived - back) * 1000)
                clock.wait_count(count + 2)
                events = sim.log()
                restart = [t for t, p, k, _ in events if p == "COM5" and k == "restart"][-1]
                opened = [t for t, p, k, _ in events if p == "COM5" and k == "host-open" and t >= restart]
                reopened.append((opened[0] - restart) * 1000)
        finally:
            process.terminate()
            process.wait(10)
        return reopened, first
    finally:
        sim.remove()


def replugs_of_ideal_reader(runs):
    sim = Simulator("--period", str(PERIOD_S), "--grace", "0", "--gap", "0", devices=True)
    try:
        device = os.path.join(sim.devices, "COM5")
        reopened, first = [], []
        for _ in range(runs):
            sim.ask("vanish COM5")
            time.sleep(0.3 + random.uniform(0, 0.1))
            back = time.monotonic()
            sim.ask("restart COM5")
            while True:
                try:
                    fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
                    break
                except OSError:
                    time.sleep(0.001)
            opened_at = time.monotonic()
            try:
                data = b""
                while b"T" not in data:
                    select.select([fd], [], [], 1.0)
                    data += os.read(fd, 4096)
                # The report ends once the line is quiet for the gap.
                while select.select([fd], [], [], GAP_MS / 1000.0)[0]:
                    os.read(fd, 4096)
                done = time.monotonic()
            finally:
                os.close(fd)
            reopened.append((opened_at - back) * 1000)
            first.append((done - back) * 1000)
        return reopened, first
    finally:
        sim.remove()


def row(name, values):
    return "| %s | %d | %.1f | %.1f | %.1f |" % (name, len(values), statistics.median(values),
                                                 min(values), max(values))


def replug(tool, runs):
    print("Module's sending period %.0f ms, %d replugs each." % (PERIOD_S * 1000, runs))
    print()
    print("| from the device's return to ... | replugs | median ms | best ms | worst ms |")
    print("|---|---|---|---|---|")
    reopened, first = replugs_of_monitor(tool, runs)
    ideal_open, ideal_first = replugs_of_ideal_reader(runs)
    print(row("sensorctl monitor --reconnect: reopened", reopened))
    print(row("sensorctl monitor --reconnect: first reading", first))
    print(row("floor, opening every 1 ms: opened", ideal_open))
    print(row("floor, opening every 1 ms: first report read", ideal_first))


def cpu_of(command):
    """(user + system seconds, wall seconds, exit code) of one process to its end."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return usage.ru_utime + usage.ru_stime, time.perf_counter() - started, os.waitstatus_to_exitcode(status)


def waiting(tool, seconds):
    away = "/nonexistent/ttyUSB0"
    print("| process | wall s | CPU ms | fraction of a core | exit code |")
    print("|---|---|---|---|---|")
    with Broker() as broker:
        for name, command in (
                ("sleep %g (floor)" % seconds, ["sleep", str(seconds)]),
                # What every run costs whatever it then does: start, parse, exit.
                ("sensorctl start-up alone (port away, no --reconnect: exit 3)",
                 [tool, "--port", away, "monitor"]),
                ("sensorctl monitor --reconnect, port away",
                 [tool, "--port", away, "monitor", "--reconnect", "--duration", str(seconds)]),
                ("sensorctl monitor --reconnect --mqtt, port away",
                 [tool, "--port", away, "monitor", "--reconnect", "--duration", str(seconds),
                  "--mqtt", broker.url(), "--name", "bench"])):
            cpu, wall, code = cpu_of(command)
            print("| %s | %.2f | %.1f | %.6f | %d |" % (name, wall, cpu * 1000, cpu / wall, code))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sensorctl")
    parser.add_argument("--replugs", type=int, default=20)
    parser.add_argument("--wait-seconds", type=float, default=60)
    args = parser.parse_args()
    tool = os.path.abspath(args.sensorctl)
    replug(tool, args.replugs)
    print()
    waiting(tool, args.wait_seconds)


if __name__ == "__main__":
    main()
