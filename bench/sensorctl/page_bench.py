"""The page's first plot from a local gateway, in Debian's headless
Chromium, beside the floor of an empty page in the same run.

The gateway: the native sensorctl monitor --http on the simulated module,
with --history on a file that holds DAYS days of readings one second apart
(the default retention of the readings themselves at the shortest period),
written into the layout the monitor made. Each run is a fresh navigation
with the browser's cache off; the figure is the page's own performance mark
"sensorctl-first-plot" (set when uPlot has drawn the first time, after the
state and the readings came), in ms from the navigation's start. The floor
is an empty page that sets a mark in an inline script, served by Python's
http.server on 127.0.0.1, timed the same way, its runs in turn with the
page's.

Usage: /usr/bin/python3 bench/sensorctl/page_bench.py SENSORCTL [RUNS] [DAYS]"""

import http.server
import os
import select
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sensorctl"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "sim"))
os.environ.setdefault("MODULE_SIM", os.path.join(HERE, "..", "..", "tools", "module-sim.py"))

import headlesschromium  # noqa: E402
from simharness import Simulator  # noqa: E402

EMPTY = b"<!DOCTYPE html><title>empty</title><script>performance.mark('empty')</script>"


class EmptyPage(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(EMPTY)))
        self.end_headers()
        self.wfile.write(EMPTY)

    def log_message(self, *args):
        pass


def fill(path, days):
    """DAYS days of readings a second apart, up to a minute ago."""
    now = int(time.time() * 1000)
    start = now - days * 86400 * 1000
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM reading")
        db.execute("DELETE FROM minute")
        db.execute("DELETE FROM gap")
        rows = ((start + i * 1000, 2000 + (i // 60) % 400 + i % 7, None, None) for i in range(days * 86400 - 60))
        db.executemany("INSERT INTO reading(t, centi, value, raw) VALUES(?, ?, ?, ?)", rows)
        # Each minute's count, sum, minimum and maximum, as the store keeps them beside.
        db.execute("INSERT INTO minute(t, n, sum, lo, hi) SELECT t - t % 60000, count(*), sum(centi), "
                   "min(centi), max(centi) FROM reading GROUP BY t - t % 60000")
    db.close()


def mark(chromium, url, name):
    chromium.call("Page.navigate", url=url)
    expression = "performance.getEntriesByName(%r).length ? performance.getEntriesByName(%r)[0].startTime : 0" % (
        name, name)
    value = chromium.wait_for(expression, seconds=30, poll=0.01)
    if not value:
        raise RuntimeError("%s: no mark %s in 30 s" % (url, name))
    return value


def main():
    sensorctl = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    days = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    folder = tempfile.mkdtemp(prefix="sensorctl-page-bench-")
    sim = Simulator("--period", "10", "--grace", "0", ports=("COM5=module",), prefix=False, devices=True)
    gateway = None
    chromium = None
    try:
        device = os.path.join(sim.devices, "COM5")
        history = os.path.join(folder, "bench.db")
        subprocess.run([sensorctl, "--port", device, "monitor", "--duration", "0.5", "--history", history,
                        "--output", os.devnull], check=True, capture_output=True, timeout=30)
        began = time.monotonic()
        fill(history, days)
        filled = time.monotonic() - began
        size = os.path.getsize(history)
        gateway = subprocess.Popen([sensorctl, "--port", device, "monitor", "--reconnect", "--history", history,
                                    "--http", "127.0.0.1:0", "--output", os.devnull, "--name", "bench"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        ready, _, _ = select.select([gateway.stderr], [], [], 10)
        line = gateway.stderr.readline().decode() if ready else ""
        url = line.split("page at ")[1].strip()

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), EmptyPage)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        empty = "http://127.0.0.1:%d/" % server.server_address[1]

        chromium = headlesschromium.Chromium()
        chromium.call("Network.setCacheDisabled", cacheDisabled=True)
        mark(chromium, url, "sensorctl-first-plot")  # warm-up of both
        mark(chromium, empty, "empty")
        page, floor, query = [], [], []
        for _ in range(runs):
            page.append(mark(chromium, url, "sensorctl-first-plot"))
            # The readings' request as the browser timed it, the query within.
            query.append(chromium.evaluate("performance.getEntriesByType('resource')"
                                           ".filter(e => e.name.includes('/api/readings'))[0].duration"))
            floor.append(mark(chromium, empty, "empty"))
        mark(chromium, url, "sensorctl-first-plot")  # what the page drew, once more
        series = chromium.evaluate("[sensorPage.series.buckets, sensorPage.series.bucketMs, "
                                   "sensorPage.series.points.length]")
        version = subprocess.run(["chromium", "--version"], capture_output=True, text=True).stdout.strip()
        print("store: %d days of 1-s readings (%d rows), %.1f MB, filled in %.0f s"
              % (days, days * 86400 - 60, size / 1e6, filled))
        print("the 24-hour view: buckets=%s of %d ms, %d points" % tuple(series))
        print("%s, %d runs each, in turn" % (version, runs))
        for name, values in (("page: first plot", page), ("  /api/readings", query),
                             ("floor: empty page", floor)):
            print("%-18s median %6.1f ms  min %6.1f  max %6.1f" % (name, statistics.median(values), min(values),
                                                                   max(values)))
        print("page - floor: %.1f ms (median)" % (statistics.median(page) - statistics.median(floor)))
        server.shutdown()
    finally:
        if chromium:
            chromium.close()
        if gateway:
            gateway.terminate()
            gateway.wait(10)
        sim.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
