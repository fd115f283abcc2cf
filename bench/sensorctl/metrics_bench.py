"""sensorctl monitor --metrics under a line-rate flood from
tools/module-sim.py: the monitor's processor time with the endpoint scraped
every 100 ms, beside the same flood without --metrics and beside a plain
reader of it (cat); and the scrapes' latency, beside the same scrapes of an
idle monitor (no reports at all).

Usage: metrics_bench.py SENSORCTL [--flood-seconds S] [--scrape-ms MS]
Prints Markdown tables for docs/benchmarks.md."""

import argparse
import os
import select
import socket
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "sim"))
from benchstats import quantile  # noqa: E402
from simharness import Simulator  # noqa: E402


def scrape(host, port):
    """One GET /metrics on a new connection, as Prometheus does by default:
    (milliseconds from connect to the last byte, the body)."""
    started = time.perf_counter()
    with socket.create_connection((host, port), timeout=5) as connection:
        connection.sendall(b"GET /metrics HTTP/1.1\r\nHost: bench\r\nConnection: close\r\n\r\n")
        answer = b""
        while True:
            chunk = connection.recv(65536)
            if not chunk:
                break
            answer += chunk
    elapsed = (time.perf_counter() - started) * 1000
    if not answer.startswith(b"HTTP/1.1 200"):
        raise SystemExit("scrape: %r" % answer[:200])
    return elapsed, answer.split(b"\r\n\r\n", 1)[1].decode()


class Scraper(threading.Thread):
    """Scrapes every `interval` seconds until stopped; keeps the latencies."""

    def __init__(self, host, port, interval, process):
        super().__init__(daemon=True)
        self.host, self.port, self.interval, self.process = host, port, interval, process
        self.latencies = []
        self.last = ""
        self.halt = threading.Event()

    def run(self):
        next_at = time.monotonic()
        while not self.halt.is_set():
            try:
                elapsed, self.last = scrape(self.host, self.port)
            except OSError:
                time.sleep(0.2)
                if self.process.poll() is None:
                    raise
                break  # the monitor's --duration is over
            self.latencies.append(elapsed)
            next_at += self.interval
            self.halt.wait(max(0, next_at - time.monotonic()))


def readings_total(exposition):
    for line in exposition.splitlines():
        if line.startswith("sensorctl_readings_total{"):
            return int(line.rsplit(" ", 1)[1])
    return None


def run(tool, seconds, flood, metrics, scrape_every):
    """(CPU s, wall s, readings printed, bytes dropped, latencies, last exposition)."""
    options = ("--do", "flood COM5 on", "--grace", "0") if flood else ("--do", "reports COM5 off",)
    sim = Simulator(*options, prefix=False, devices=True)
    try:
        device = os.path.join(sim.devices, "COM5")
        out = os.path.join(sim.folder, "readings.json")
        if tool is None:
            command = ["timeout", str(seconds), "cat", device]
        else:
            command = [tool, "--port", device, "--format", "json", "monitor", "--duration", str(seconds),
                       "--output", out]
            if metrics:
                command += ["--metrics", "127.0.0.1:0", "--name", "bench"]
        started = time.perf_counter()
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        scraper = None
        if metrics:
            ready, _, _ = select.select([process.stderr], [], [], 10)
            line = process.stderr.readline().decode() if ready else ""
            address = line.rsplit("http://", 1)[-1].split("/")[0]
            host, port = address.rsplit(":", 1)
            if scrape_every:
                scraper = Scraper(host, int(port), scrape_every, process)
                scraper.start()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.perf_counter() - started
        code = os.waitstatus_to_exitcode(status)
        if scraper:
            scraper.halt.set()
            scraper.join()
        if code not in (0, 124):
            raise SystemExit("%s: exit code %d: %s" % (command, code, process.stderr.read()))
        sim.ask("flood COM5 off")
        dropped = sum(int(d) for _, _, kind, d in sim.log() if kind == "drop")
        printed = "-"
        if os.path.exists(out):
            with open(out) as text:
                printed = sum(1 for _ in text)
        return (usage.ru_utime + usage.ru_stime, wall, printed, dropped,
                scraper.latencies if scraper else [], scraper.last if scraper else "")
    finally:
        sim.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("sensorctl")
    parser.add_argument("--flood-seconds", type=float, default=30)
    parser.add_argument("--scrape-ms", type=float, default=100)
    args = parser.parse_args()
    tool = os.path.abspath(args.sensorctl)
    every = args.scrape_ms / 1000
    seconds = args.flood_seconds

    print("| reader, under the flood | seconds | CPU s | fraction of a core | readings | bytes dropped |")
    print("|---|---|---|---|---|---|")
    latencies = {}
    for name, reader, metrics, scraped in (
            ("cat (floor)", None, False, 0),
            ("sensorctl monitor", tool, False, 0),
            ("sensorctl monitor --metrics, not scraped", tool, True, 0),
            ("sensorctl monitor --metrics, scraped every %g ms" % args.scrape_ms, tool, True, every)):
        cpu, wall, printed, dropped, scrapes, last = run(reader, seconds, True, metrics, scraped)
        print("| %s | %.1f | %.2f | %.4f | %s | %d |" % (name, wall, cpu, cpu / wall, printed, dropped))
        if scrapes:
            latencies["under the flood"] = scrapes
            # The last scrape's count is at most what was printed by the end.
            total = readings_total(last)
            if total is None or printed == "-" or total > printed:
                raise SystemExit("the last scrape says %s readings, the monitor printed %s" % (total, printed))
    _, _, _, _, idle, _ = run(tool, min(seconds, 10), False, True, every)
    latencies["idle monitor (floor)"] = idle

    print()
    print("| scrapes of /metrics | scrapes | median ms | p90 ms | p99 ms | max ms |")
    print("|---|---|---|---|---|---|")
    for name in ("idle monitor (floor)", "under the flood"):
        values = latencies[name]
        print("| %s | %d | %.2f | %.2f | %.2f | %.2f |" % (
            name, len(values), statistics.median(values), quantile(values, 0.9), quantile(values, 0.99),
            max(values)))


if __name__ == "__main__":
    main()
