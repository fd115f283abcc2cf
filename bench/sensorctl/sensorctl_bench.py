"""sensorctl against tools/module-sim.py, from start to exit: read and
program beside their floor (the bytes' time on a 115200-baud 8N2 line plus
the simulator's answer delays), and monitor's processor time under a
line-rate flood beside a plain reader of the same flood (cat), with and
without MQTT (a Mosquitto broker of its own on 127.0.0.1).

The exchanges beside their floor: on a module that answers at once (no
answer delay), read and program --store against a program that does the
same exchanges and nothing else (bench/sensorctl/exchange_floor.c: open raw,
write, read the answer's known length, exit), run alternately. And program
on eight ports at once against the slowest of the eight programmed alone.

Usage: sensorctl_bench.py SENSORCTL [--floor FLOOR] [--runs N] [--floor-runs N]
                          [--flood-seconds S] [--sections a,b,...]
Sections: start-to-exit, flood, floor, ports (default: all).
Prints Markdown tables for docs/benchmarks.md."""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "sim"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "sensorctl"))
from localbroker import Broker  # noqa: E402
from benchstats import quantile  # noqa: E402
from simharness import Simulator  # noqa: E402

LINE_BYTES_PER_S = 115200 / 11  # start bit, 8 data bits, 2 stop bits
ANSWER_DELAY_MS = 2.0           # the simulator's default, for every letter but "A"

# (name, arguments, bytes on the line both ways, letters answered after the delay)
CASES = [
    ("read", ["read"], 1 + 14, 1),
    ("read --gap 2", ["--gap", "2", "read"], 1 + 14, 1),
    ("program --store", ["program", "--channel", "3", "--period", "10", "--store"],
     (1 + 1) + (3 + 1) + (1 + 1) + (1 + 14), 3),
    ("program --store --gap 2",
     ["--gap", "2", "program", "--channel", "3", "--period", "10", "--store"],
     (1 + 1) + (3 + 1) + (1 + 1) + (1 + 14), 3),
]


def timed_runs(command, runs):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        times.append((time.perf_counter() - started) * 1000)
        if done.returncode not in (0, 3):
            raise SystemExit("%s: exit code %d: %s" % (command, done.returncode, done.stderr))
    return times


def start_to_exit(tool, runs):
    sim = Simulator("--do", "reports COM5 off", "--drift", "0")
    try:
        device = sim.link("COM5")
        print("| case | runs | median ms | p10 ms | p90 ms | floor ms | median - floor ms |")
        print("|---|---|---|---|---|---|---|")
        # Any process at all (the spawn from here), then sensorctl alone: start,
        # parse, a port that does not open, exit.
        for name, command in (("spawn alone (/bin/true)", ["true"]),
                              ("start-up alone (no port: exit 3)",
                               [tool, "--port", os.path.join(sim.folder, "none"), "link"])):
            times = timed_runs(command, runs)
            print("| %s | %d | %.2f | %.2f | %.2f | - | - |" % (
                name, runs, statistics.median(times), quantile(times, 0.1), quantile(times, 0.9)))
        for name, args, line_bytes, delayed in CASES:
            times = timed_runs([tool, "--port", device, *args], runs)
            floor = line_bytes / LINE_BYTES_PER_S * 1000 + delayed * ANSWER_DELAY_MS
            median = statistics.median(times)
            print("| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f |" % (
                name, runs, median, quantile(times, 0.1), quantile(times, 0.9), floor,
                median - floor))
    finally:
        sim.remove()


def cpu_of(command, seconds=None):
    """(user + system seconds, wall seconds) of one process to its end."""
    started = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 124):
        raise SystemExit("%s: exit code %d: %s" % (command, process.returncode,
                                                   process.stderr.read()))
    return usage.ru_utime + usage.ru_stime, wall


def flood(tool, seconds):
    print("| reader | seconds | CPU s | fraction of a core | bytes sent | readings | bytes dropped |")
    print("|---|---|---|---|---|---|---|")
    for name in ("cat (floor)", "sensorctl monitor", "sensorctl monitor --mqtt"):
        sim = Simulator("--do", "flood COM5 on", "--grace", "0")
        try:
            device = sim.link("COM5")
            out = os.path.join(sim.folder, "readings.json")
            command = [tool, "--port", device, "--format", "json", "monitor",
                       "--duration", str(seconds), "--output", out]
            if name.startswith("cat"):
                command = ["timeout", str(seconds), "cat", device]
            if name.endswith("--mqtt"):
                with Broker() as broker:
                    command += ["--mqtt", "mqtt://127.0.0.1:%d" % broker.port, "--name", "bench"]
                    cpu, wall = cpu_of(command)
            else:
                cpu, wall = cpu_of(command)
            sim.ask("flood COM5 off")
            events = sim.log()
            sent = sum(len(d.split()) for _, p, k, d in events if k == "tx")
            dropped = sum(int(d) for _, p, k, d in events if k == "drop")
            readings = "-"
            if os.path.exists(out):
                with open(out) as text:
                    readings = str(sum(1 for _ in text))
            print("| %s | %.1f | %.2f | %.4f | %d | %s | %d |" % (
                name, wall, cpu, cpu / wall, sent, readings, dropped))
        finally:
            sim.remove()


def run_once(command):
    started = time.perf_counter()
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    elapsed = (time.perf_counter() - started) * 1000
    if done.returncode != 0:
        raise SystemExit("%s: exit code %d: %s" % (command, done.returncode, done.stderr))
    return elapsed


def zero_delay_module(ports=("COM5",)):
    options = ["--answer-delay", "0", "--drift", "0"]
    for port in ports:
        options += ["--do", "reports %s off" % port]
    return Simulator(*options, ports=tuple("%s=module" % p for p in ports))


def against_floor(tool, floor, runs, empties):
    sim = zero_delay_module()
    try:
        device = sim.link("COM5")
        program = ["program", "--channel", "3", "--period", "10", "--store"]
        pairs = [
            ("read", [floor, device, "read"], [tool, "--port", device, "read"]),
            ("program --store", [floor, device, "program"], [tool, "--port", device, *program]),
        ]
        # Where the time goes: programs that only start and exit, in the same runs.
        starts = [(os.path.basename(e), [e]) for e in empties]
        starts.append(("sensorctl start-up alone (no port: exit 3)",
                       [tool, "--port", os.path.join(sim.folder, "none"), "link"]))
        times = {}
        start_times = {name: [] for name, _ in starts}
        # Alternately, so that whatever else the machine does falls on both alike.
        for run in range(runs):
            for name, floor_command, tool_command in pairs:
                order = [("floor", floor_command), ("sensorctl", tool_command)]
                for who, command in order if run % 2 == 0 else reversed(order):
                    times.setdefault((name, who), []).append(run_once(command))
            for name, command in starts:
                started = time.perf_counter()
                subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                start_times[name].append((time.perf_counter() - started) * 1000)
        print("| exchange | runs | floor median ms | floor p90 ms | sensorctl median ms | "
              "sensorctl p90 ms | median / floor | p90 / floor |")
        print("|---|---|---|---|---|---|---|---|")
        for name, _, _ in pairs:
            f, t = times[(name, "floor")], times[(name, "sensorctl")]
            print("| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |" % (
                name, runs, statistics.median(f), quantile(f, 0.9), statistics.median(t),
                quantile(t, 0.9), statistics.median(t) / statistics.median(f),
                quantile(t, 0.9) / quantile(f, 0.9)))
        print()
        print("| start and exit alone | runs | median ms | p90 ms |")
        print("|---|---|---|---|")
        for name, _ in starts:
            print("| %s | %d | %.2f | %.2f |" % (name, runs, statistics.median(start_times[name]),
                                                quantile(start_times[name], 0.9)))
    finally:
        sim.remove()


def eight_ports(tool, runs):
    ports = ["COM%d" % n for n in range(1, 9)]
    sim = zero_delay_module(ports)
    try:
        devices = [sim.link(p) for p in ports]
        program = ["program", "--channel", "3", "--period", "10", "--store"]
        alone = {d: [] for d in devices}
        together = []
        all_ports = [tool]
        for device in devices:
            all_ports += ["--port", device]
        for _ in range(runs):
            for device in devices:
                alone[device].append(run_once([tool, "--port", device, *program]))
            together.append(run_once(all_ports + program))
        slowest = max(devices, key=lambda d: statistics.median(alone[d]))
        print("| case | runs | median ms | p90 ms |")
        print("|---|---|---|---|")
        print("| slowest port alone (%s) | %d | %.2f | %.2f |" % (
            os.path.basename(slowest), runs, statistics.median(alone[slowest]),
            quantile(alone[slowest], 0.9)))
        fastest = min(devices, key=lambda d: statistics.median(alone[d]))
        print("| fastest port alone (%s) | %d | %.2f | %.2f |" % (
            os.path.basename(fastest), runs, statistics.median(alone[fastest]),
            quantile(alone[fastest], 0.9)))
        print("| eight ports at once | %d | %.2f | %.2f |" % (
            runs, statistics.median(together), quantile(together, 0.9)))
        print()
        print("eight at once / slowest alone: median %.2f, p90 %.2f" % (
            statistics.median(together) / statistics.median(alone[slowest]),
            quantile(together, 0.9) / quantile(alone[slowest], 0.9)))
    finally:
        sim.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sensorctl")
    parser.add_argument("--floor", help="the floor program (exchange_floor.c, built)")
    parser.add_argument("--empty", action="append", default=[],
                        help="a program that only starts and exits, timed beside the floor")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--floor-runs", type=int, default=200)
    parser.add_argument("--flood-seconds", type=float, default=60)
    parser.add_argument("--sections", default="start-to-exit,flood,floor,ports")
    args = parser.parse_args()
    tool = os.path.abspath(args.sensorctl)
    sections = args.sections.split(",")
    unknown = set(sections) - {"start-to-exit", "flood", "floor", "ports"}
    if unknown:
        parser.error("unknown sections: %s" % ", ".join(sorted(unknown)))
    if "floor" in sections and not args.floor:
        parser.error("the floor section needs --floor")
    for section in sections:
        if section == "start-to-exit":
            start_to_exit(tool, args.runs)
        elif section == "flood":
            flood(tool, args.flood_seconds)
        elif section == "floor":
            against_floor(tool, os.path.abspath(args.floor), args.floor_runs,
                          [os.path.abspath(e) for e in args.empty])
        elif section == "ports":
            eight_ports(tool, args.runs)
        print()


if __name__ == "__main__":
    main()
