"""monitor --http end to end: the native tool reads the simulated module,
keeps its history and serves the page; Debian's headless Chromium opens it
over the DevTools protocol. What the page shows is checked against what the
monitor printed and what `sensorctl history` reads from the same file. A
screenshot of each page is kept in SCREENSHOT_DIR (the test's build folder)."""

import csv
import io
import math
import json
import os
import select
import shutil
import sqlite3
import tempfile
import time
import unittest
import urllib.request

from liveprocess import wait_until
from toolharness import FAST_REPORTS, ToolTest, unix_millis

try:
    import headlesschromium
except ImportError as missing:  # python3-websocket is Debian's: /usr/bin/python3
    headlesschromium = None
    WHY = "%s (run with /usr/bin/python3; tools/install-deps.sh installs python3-websocket)" % missing

SCREENSHOT_DIR = os.environ.get("SCREENSHOT_DIR") or os.path.join(tempfile.gettempdir(), "sensorctl-page")


def readings_in(text):
    """The rows of a readings CSV that are readings, not gaps."""
    rows = list(csv.DictReader(io.StringIO(text)))
    return [row for row in rows if not row["gap"]]


def decimal_of(raw):
    """The decimal the sensor wrote in a report such as "+21.50 C"."""
    return raw.strip().split(" ")[0].lstrip("+")


class PageTest(ToolTest):
    def setUp(self):
        super().setUp()
        if headlesschromium is None:
            self.fail(WHY)
        if not headlesschromium.CHROMIUM:
            self.fail(headlesschromium.MISSING)
        self.folder = tempfile.mkdtemp(prefix="sensorctl-page-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.history = os.path.join(self.folder, "gateway.db")
        self.printed = os.path.join(self.folder, "readings.jsonl")

    def start(self, *options):
        return super().start(*options, prefix=False, devices=True)

    def start_gateway(self, sim, *args, name="lab"):
        """The monitor with its history and the page on a free port: the page's URL."""
        process = self.start_tool("--port", os.path.join(sim.devices, "COM5"), "--format", "json", "monitor",
                                  "--reconnect", "--output", self.printed, "--history", self.history,
                                  "--http", "127.0.0.1:0", "--name", name, *args)
        ready, _, _ = select.select([process.stderr], [], [], 10)
        line = process.stderr.readline().decode() if ready else ""
        prefix = "sensorctl monitor: page at "
        self.assertTrue(line.startswith(prefix), line or "nothing said in 10 s")
        self.monitor = process
        return line[len(prefix):].strip()

    def stop_gateway(self):
        self.monitor.terminate()
        self.assertEqual(self.monitor.wait(10), 0)

    def lines(self):
        if not os.path.exists(self.printed):
            return []
        with open(self.printed) as f:
            return [json.loads(line) for line in f]

    def quiet(self, sim):
        """Reports off, and every report sent printed (so stored too)."""
        sim.ask("reports COM5 off")
        sent = lambda: [data[1:].decode("cp1251") for _, data in sim.sent() if data.startswith(b"T")]
        wait_until(lambda: [r["raw"] for r in self.lines()] == sent(), 20, "every report printed")

    def send(self, sim, text):
        sim.ask("send COM5 %s" % ("T" + text).encode("cp1251").hex())

    def stored(self, *args):
        """What `sensorctl history` reads from the file, as JSON lines."""
        code, out, err = self.run_tool("--format", "json", "history", "--history", self.history, *args)
        self.assertEqual(code, 0, err)
        return self.json_of(out)

    def browser(self, language="en-US"):
        chromium = headlesschromium.Chromium(language=language)
        self.addCleanup(chromium.close)
        return chromium

    def open_page(self, chromium, url):
        chromium.navigate(url)
        self.assertTrue(chromium.wait_for("window.sensorPage && sensorPage.firstPlotMs !== null && "
                                          "sensorPage.series !== null && sensorPage.state !== null"),
                        "the page drew no plot within 10 s")

    def screenshot(self, chromium, name):
        os.makedirs(SCREENSHOT_DIR, exist_ok=True)
        path = os.path.join(SCREENSHOT_DIR, name)
        chromium.screenshot(path)
        print("screenshot: %s" % path)
        return path

    def text_of(self, chromium, element):
        return chromium.evaluate("document.getElementById(%s).textContent" % json.dumps(element))


class PageInChromium(PageTest):
    def test_the_reading_the_stored_points_a_gap_across_an_unplug_and_a_new_reading_live(self):
        sim = self.start(*FAST_REPORTS)
        url = self.start_gateway(sim)
        wait_until(lambda: len(self.lines()) >= 5, 20, "readings before the unplug")
        sim.ask("vanish COM5")
        time.sleep(1.5)
        before = len(self.lines())
        sim.ask("restart COM5")
        wait_until(lambda: len(self.lines()) >= before + 5, 20, "readings after the unplug")
        self.quiet(sim)

        chromium = self.browser()
        self.open_page(chromium, url)
        readings = self.lines()
        last = readings[-1]
        self.assertEqual(self.text_of(chromium, "name"), "lab")
        self.assertEqual(self.text_of(chromium, "temperature"), decimal_of(last["raw"]) + " °C")
        self.assertEqual(self.text_of(chromium, "raw"), last["raw"])
        self.assertIn(": open", self.text_of(chromium, "port"))

        # The plot holds every stored reading, at its time, with its value.
        kept = self.stored("--since", "1h")
        points = [(unix_millis(r["time"]) / 1000, r["temperature"]) for r in kept
                  if "gap" not in r and r["temperature"] is not None]
        self.assertEqual(len(points), len(readings))
        data = chromium.evaluate("sensorPage.plot.data")
        plotted = [(x, y) for x, y in zip(data[0], data[1]) if y is not None]
        self.assertEqual(plotted, points)

        # The unplug is a gap between the readings around it: the line
        # breaks there and the store says the same.
        # (Quiet since, the sensor may be silent too: a gap of its own.)
        gaps = [g for g in chromium.evaluate("sensorPage.series.gaps") if g["why"] == "port-away"]
        self.assertEqual(len(gaps), 1, gaps)
        gap = gaps[0]
        before_gap = unix_millis(readings[before - 1]["time"])
        after_gap = unix_millis(readings[before]["time"])
        self.assertLessEqual(before_gap, gap["from"])
        self.assertLessEqual(gap["until"], after_gap)
        self.assertGreaterEqual(gap["until"] - gap["from"], 1000)
        self.assertIsNone(data[1][data[0].index(gap["from"] / 1000)])
        stored_gaps = [r for r in kept if r.get("gap") == "port-away"]
        self.assertEqual([(unix_millis(g["time"]), unix_millis(g["until"]), g["gap"]) for g in stored_gaps],
                         [(gap["from"], gap["until"], gap["why"])])

        # A new reading: in the readout and the plot within two seconds, in
        # the same document.
        chromium.evaluate("window.sameDocument = true")
        self.send(sim, "+23.45 C")
        started = time.monotonic()
        # The last value plotted: the reports are off, so a silence may begin
        # after it (its gap's null) by the time the page asks.
        shown = chromium.wait_for("document.getElementById('temperature').textContent === '23.45 °C' && "
                                  "sensorPage.plot.data[1].filter(function (v) { return v !== null; })"
                                  ".slice(-1)[0] === 23.45",
                                  seconds=5, poll=0.02)
        elapsed = time.monotonic() - started
        self.assertTrue(shown, "the new reading not shown within 5 s")
        self.assertLess(elapsed, 2.0)
        self.assertTrue(chromium.evaluate("window.sameDocument === true && "
                                          "performance.getEntriesByType('navigation').length === 1"))
        self.screenshot(chromium, "page.png")

        # Every request went to the gateway itself (a data: URL never leaves the page).
        requested = chromium.requested_urls()
        elsewhere = [u for u in requested if not u.startswith(url) and not u.startswith("data:")]
        self.assertEqual(elsewhere, [])
        for path in ("", "page.js", "uPlot.iife.min.js", "api/state", "api/readings?"):
            self.assertTrue(any(u.startswith(url + path) for u in requested), (path, requested))
        self.stop_gateway()

    def test_ranges_zoom_and_the_csv_of_the_range_shown_in_russian(self):
        sim = self.start(*FAST_REPORTS)
        url = self.start_gateway(sim, name="улица")
        wait_until(lambda: len(self.lines()) >= 30, 20, "readings")
        self.quiet(sim)
        chromium = self.browser("ru-RU")
        self.open_page(chromium, url)
        self.assertEqual(chromium.evaluate("document.documentElement.lang"), "ru")
        self.assertEqual(chromium.evaluate("document.querySelector('[data-text=port]').textContent"), "Порт")
        self.assertEqual(self.text_of(chromium, "name"), "улица")
        self.assertEqual(self.text_of(chromium, "temperature"),
                         decimal_of(self.lines()[-1]["raw"]).replace(".", ",") + " °C")

        # The CSV link gives what `sensorctl history` gives for the range shown.
        def csv_shown():
            href = chromium.evaluate("document.getElementById('csv').href")
            with urllib.request.urlopen(href, timeout=5) as answer:
                self.assertIn("attachment", answer.headers["Content-Disposition"])
                body = answer.read().decode()
            query = dict(part.split("=") for part in href.split("?")[1].split("&"))
            code, out, err = self.run_tool("--format", "csv", "history", "--history", self.history,
                                           "--since", query["since"], "--until", query["until"])
            self.assertEqual(code, 0, err)
            self.assertEqual(body.replace("\r\n", "\n"), out)
            return int(query["since"]), int(query["until"]), body

        since, until, whole = csv_shown()
        self.assertAlmostEqual(until - since, 24 * 3600 * 1000, delta=2000)
        self.assertEqual(len(readings_in(whole)), len(self.lines()))

        # A drag across the middle of the plot zooms in: fewer readings, and
        # the CSV follows.
        box = chromium.evaluate("(() => { const r = document.querySelector('.u-over').getBoundingClientRect();"
                                " return [r.left, r.top, r.width, r.height]; })()")
        first, last = (chromium.evaluate("sensorPage.plot.data[0].at(%d)" % i) for i in (0, -1))
        chromium.evaluate("sensorPage.plot.setScale('x', {min: %r, max: %r})" % (first - 1, last + 1))
        left = chromium.evaluate("sensorPage.plot.valToPos(%r, 'x')" % ((3 * first + last) / 4))
        right = chromium.evaluate("sensorPage.plot.valToPos(%r, 'x')" % ((first + 3 * last) / 4))
        y = box[1] + box[3] / 2
        loads = chromium.evaluate("sensorPage.loads")
        chromium.call("Input.dispatchMouseEvent", type="mousePressed", x=box[0] + left, y=y, button="left",
                      clickCount=1)
        chromium.call("Input.dispatchMouseEvent", type="mouseMoved", x=box[0] + (left + right) / 2, y=y,
                      button="left")
        chromium.call("Input.dispatchMouseEvent", type="mouseMoved", x=box[0] + right, y=y, button="left")
        chromium.call("Input.dispatchMouseEvent", type="mouseReleased", x=box[0] + right, y=y, button="left",
                      clickCount=1)
        self.assertTrue(chromium.wait_for("sensorPage.zoomed !== null && sensorPage.loads > %d && "
                                          "sensorPage.series.since == sensorPage.zoomed.since" % loads))
        zoomed_since, zoomed_until, part = csv_shown()
        self.assertGreater(zoomed_since, since)
        self.assertLess(zoomed_until, until)
        self.assertLess(len(readings_in(part)), len(readings_in(whole)))
        self.assertGreater(len(readings_in(part)), 0)
        self.screenshot(chromium, "page-ru-zoomed.png")

        # The 7-day button: that span from now, asked of the gateway.
        chromium.evaluate("document.querySelector('[data-range=\"7d\"]').click()")
        self.assertTrue(chromium.wait_for("sensorPage.zoomed === null && "
                                          "sensorPage.series.until - sensorPage.series.since === 7 * 86400000"))
        self.stop_gateway()

    def test_a_day_of_readings_as_buckets_with_their_band_and_the_gap_where_the_port_was_away(self):
        # A file the monitor made, given a day of readings 20 s apart
        # (in its own table layout) with two hours away in the middle.
        sim = self.start(*FAST_REPORTS)
        code, _, err = self.run_tool("--port", os.path.join(sim.devices, "COM5"), "monitor", "--duration", "0.5",
                                     "--output", self.printed, "--history", self.history)
        self.assertEqual(code, 0, err)
        now = int(time.time() * 1000)
        start = now - 24 * 3600 * 1000
        away = (now - 9 * 3600 * 1000, now - 7 * 3600 * 1000)
        with sqlite3.connect(self.history) as db:
            db.execute("DELETE FROM reading")
            db.execute("DELETE FROM minute")
            db.execute("DELETE FROM gap")
            for step in range(24 * 180 - 15):  # every 20 s, up to 5 minutes ago
                t = start + step * 20000 + 17
                if away[0] <= t < away[1]:
                    continue
                centi = round(2100 + 350 * math.sin(step / 687) + 60 * math.sin(step / 40)) + (step * 7919) % 31 - 15
                text = "%d.%02d" % (centi // 100, centi % 100)
                db.execute("INSERT INTO reading(t, centi, value, raw) VALUES(?, ?, ?, ?)",
                           (t, centi, text, "+%s C" % text))
            db.execute("INSERT INTO gap(since, until, why) VALUES(?, ?, 'port-away')", away)
            # Each minute's count, sum, minimum and maximum, as the store keeps them beside.
            db.execute("INSERT INTO minute(t, n, sum, lo, hi) SELECT t - t % 60000, count(*), sum(centi), "
                       "min(centi), max(centi) FROM reading GROUP BY t - t % 60000")
        db.close()

        url = self.start_gateway(sim, "--expect-period", "60", name="greenhouse")
        chromium = self.browser()
        self.open_page(chromium, url)
        series = chromium.evaluate("sensorPage.series")
        self.assertTrue(series["buckets"], "%d points" % len(series["points"]))
        # Each bucket as `sensorctl history --every` gives it for that range.
        every = "%ds" % (series["bucketMs"] // 1000)
        code, out, err = self.run_tool("--format", "json", "history", "--history", self.history,
                                       "--since", str(series["since"]), "--until", str(series["until"]),
                                       "--every", every, "--utc")
        self.assertEqual(code, 0, err)
        buckets = [b for b in self.json_of(out) if "gap" not in b]
        data = chromium.evaluate("sensorPage.plot.data")
        plotted = [(x, mean, low, high) for x, mean, low, high in zip(*data) if mean is not None]
        # The day's buckets; the monitor's own readings, seconds old, come with the last ones.
        self.assertGreater(len(buckets), 600)
        self.assertEqual(plotted[:len(buckets) - 1],
                         [(unix_millis(b["time"]) / 1000, b["mean"], b["min"], b["max"]) for b in buckets][:-1])
        self.assertTrue(any(low < high for _, _, low, high in plotted))  # a band, not a line
        gaps = [g for g in series["gaps"] if g["why"] == "port-away"]
        self.assertIn({"from": away[0], "until": away[1], "why": "port-away"}, gaps)
        self.assertIsNone(data[1][data[0].index(away[0] / 1000)])
        inside = [x for x, *_ in plotted if away[0] <= x * 1000 and x * 1000 + series["bucketMs"] <= away[1]]
        self.assertEqual(inside, [])
        self.screenshot(chromium, "page-day.png")
        self.stop_gateway()

    def test_hostile_texts_from_the_name_and_the_sensor_stay_text(self):
        sim = self.start("--period", "0.2", "--grace", "0", "--gap", "50", "--do", "reports COM5 off")
        name = "<img src=x onerror=\"window.pwned=1\">'&amp;</script><script>window.pwned=2</script>"
        report = "<img src=y onerror=window.pwned=3></script>"
        url = self.start_gateway(sim, name=name)
        wait_until(lambda: json.loads(urllib.request.urlopen(url + "api/state").read())["portOpen"], 20,
                   "the port open")
        self.send(sim, report)
        wait_until(lambda: [r["raw"] for r in self.lines()] == [report], 20, "the report printed")
        chromium = self.browser()
        self.open_page(chromium, url)
        self.assertEqual(chromium.evaluate("document.title"), name + " · sensorctl")
        self.assertEqual(self.text_of(chromium, "name"), name)
        self.assertEqual(self.text_of(chromium, "temperature"), report)  # no number: its text
        self.assertEqual(self.text_of(chromium, "raw"), report)
        self.assertEqual(chromium.evaluate("document.querySelectorAll('img').length"), 0)
        self.assertEqual(chromium.evaluate("document.scripts.length"), 3)  # the data and the two files
        self.assertIsNone(chromium.evaluate("window.pwned"))
        self.assertEqual(chromium.evaluate("sensorPage.series.points[0].raw"), report)
        self.screenshot(chromium, "page-hostile.png")
        self.stop_gateway()


if __name__ == "__main__":
    unittest.main()
