"""monitor --format influx end to end: InfluxDB line protocol on standard
output and in --output files, one line a reading, as Telegraf's execd and
tail inputs and `influx write` read it; the other commands refuse it."""

import os
import re
import tempfile
import time
import unittest

import localinflux
from toolharness import FAST_REPORTS, ToolTest

# temperature,sensor=<tag> [value=<number>,]raw="<string>" <nanoseconds>
LINE = re.compile(r'^temperature,sensor=(?P<sensor>(?:\\[,= ]|[^,= \\])+) '
                  r'(?:value=(?P<value>-?\d+(?:\.\d+)?),)?raw="(?P<raw>(?:\\["\\]|[^"\\])*)" '
                  r'(?P<ns>\d{19})$')


def tag(text):
    return re.sub(r'\\([,= ])', r'\1', text)


def string_field(text):
    return re.sub(r'\\(["\\])', r'\1', text)


MARKER = "+00.00 C"  # the report that shows the monitor listening


def lines_in(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


class InfluxTest(ToolTest):
    def reports_sent(self, sim):
        return [data[1:].decode("cp1251") for _, data in sim.sent() if data.startswith(b"T")]

    def wait_for_lines(self, path, count, seconds):
        deadline = time.monotonic() + seconds
        while len(lines_in(path)) < count:
            if time.monotonic() > deadline:
                return False
            time.sleep(0.02)
        return True

    def listening_monitor(self, sim, path, *args):
        """A monitor of the quiet module writing line protocol to `path`, once
        it is known to listen: it has written the marker report. A marker sent
        while the port was still being opened is flushed with the port's
        input and never arrives, so another follows until one does."""
        monitor = self.start_tool("--port", self.device(sim), "--format", "influx", "monitor",
                                  "--output", path, "--duration", "60", *args)
        for _ in range(10):
            sim.ask("send COM5 %s" % ("T" + MARKER).encode("cp1251").hex())
            if self.wait_for_lines(path, 1, 2):
                return monitor
        self.fail("the monitor wrote nothing in 20 s")

    def send_one_by_one(self, sim, path, reports):
        """Each report once the one before it is written: apart by more than
        the monitor's gap, so that each is a reading of its own."""
        for text in reports:
            written = len(lines_in(path))
            sim.ask("send COM5 %s" % ("T" + text).encode("cp1251").hex())
            self.assertTrue(self.wait_for_lines(path, written + 1, 10), "%r not written" % text)


class InfluxOutput(InfluxTest):
    def test_each_reading_is_one_line_of_line_protocol_on_standard_output_and_in_a_file(self):
        folder = tempfile.mkdtemp(prefix="sensorctl-influx-")
        path = os.path.join(folder, "readings.lp")
        for output in ("-", path):
            sim = self.start(*FAST_REPORTS)
            before = time.time_ns()
            code, out, err = self.run_on(sim, "--format", "influx", "monitor", "--duration", "1.2",
                                         "--output", output, "--name", "lab 2,north=1")
            after = time.time_ns()
            self.assertEqual((code, err), (0, ""))
            if output != "-":
                self.assertEqual(out, "")
                with open(path, encoding="utf-8") as f:
                    out = f.read()
            lines = out.split("\n")
            self.assertEqual(lines[-1], "")  # every line ends with its line feed
            points = [LINE.match(line) for line in lines[:-1]]
            self.assertTrue(all(points), lines)
            self.assertGreaterEqual(len(points), 3)
            raws = [string_field(p["raw"]) for p in points]
            # Every report sent while the tool listened, in order; the last
            # one may have gone out as the tool stopped.
            sent = self.reports_sent(sim)
            self.assertEqual(raws, sent[:len(raws)])
            self.assertGreaterEqual(len(raws), len(sent) - 1)
            stamps = [int(p["ns"]) for p in points]
            self.assertEqual(stamps, sorted(stamps))
            self.assertTrue(before - 10**9 < stamps[0] and stamps[-1] < after, (before, stamps, after))
            for point, raw in zip(points, raws):
                self.assertEqual(tag(point["sensor"]), "lab 2,north=1")
                self.assertEqual(stamps[0] % 1000000, 0)  # milliseconds, the reading's own
                # The decimal the sensor wrote, no float artefact: "+21.30 C" is 21.3
                self.assertEqual(point["value"], repr(float(raw[:6])).rstrip("0").rstrip("."))

    def test_a_report_without_a_number_keeps_its_raw_text_as_the_one_field(self):
        sim = self.start("--grace", "0", "--gap", "50", "--do", "reports COM5 off")
        path = os.path.join(tempfile.mkdtemp(prefix="sensorctl-influx-"), "readings.lp")
        monitor = self.listening_monitor(sim, path)
        self.send_one_by_one(sim, path, ['+2?,5 "a\\b"'])
        monitor.terminate()
        _, err = monitor.communicate(timeout=10)
        self.assertEqual((monitor.returncode, err), (0, b""))
        self.assertRegex(lines_in(path)[-1], r'^temperature,sensor=sensor raw="\+2\?,5 \\"a\\\\b\\"" \d{19}$')

    def test_read_and_program_and_the_rest_refuse_it_before_anything_is_sent(self):
        sim = self.start(*FAST_REPORTS)
        for command in (["read"], ["program", "--channel", "3", "--period", "10"], ["link"], ["ports"]):
            for order in (["--format", "influx"] + command, command + ["--format", "influx"]):
                code, out, err = self.run_on(sim, *order)
                self.assertEqual((code, out), (2, ""), order)
                self.assertIn("influx (InfluxDB line protocol) is for monitor's readings", err)
        code, _, err = self.run_on(sim, "--format", "influx", "monitor", "--name", "", "--duration", "1")
        self.assertEqual(code, 2)
        self.assertIn("--name must not be empty", err)
        self.assertEqual(self.rx(sim), b"")



class IntoInfluxDB(InfluxTest):
    """The lines written into a real InfluxDB come back as the readings."""

    def test_every_point_comes_back_with_the_name_the_decimal_and_the_raw_text(self):
        if not localinflux.INFLUXD:
            self.fail(localinflux.MISSING)
        influx = localinflux.Influx()
        self.addCleanup(influx.stop)
        # Reports with what the protocol escapes, one at a time, each printed
        # (so ended by a quiet gap) before the next is sent.
        reports = ["+21.50 C", "-05.25 C", 'a b,c=d "q" \\ \\', "\u0414\u0430\u0442\u0447\u0438\u043a +2,5",
                   "+20.94\u00b0C", "line\nfeed\rreturn", "+2?.50 C"]
        lines_path = os.path.join(tempfile.mkdtemp(prefix="sensorctl-influx-"), "readings.lp")
        sim = self.start("--grace", "0", "--gap", "50", "--do", "reports COM5 off")
        monitor = self.listening_monitor(sim, lines_path, "--name", "lab 2,north=1")
        self.send_one_by_one(sim, lines_path, reports)
        monitor.terminate()
        self.assertEqual(monitor.wait(10), 0)

        with open(lines_path, "rb") as f:
            status, body = influx.write(f.read())
        self.assertEqual(status, 204, body)
        points = [p for p in influx.points("temperature") if p["raw"] != MARKER]
        self.assertEqual([p["raw"] for p in points],
                         [r.replace("\n", "\u240a").replace("\r", "\u240d") for r in reports])
        for point in points:
            self.assertEqual(point["sensor"], "lab 2,north=1")
        self.assertEqual([p.get("value") for p in points], [21.5, -5.25, None, None, 20.94, None, None])
        stamps = [p["time"] for p in points]
        self.assertEqual(stamps, sorted(stamps))
        self.assertTrue(all(t % 1000000 == 0 for t in stamps))


if __name__ == "__main__":
    unittest.main()
