"""monitor: every temperature report with its time stamp, number and raw
text, in each format, to standard output or a file; cut reports, Ctrl+C and
the device vanishing."""

import csv
import datetime
import io
import json
import os
import re
import select
import signal
import stat
import subprocess
import time
import unittest

from liveprocess import lines_in, wait_until
from toolharness import FAST_REPORTS, QUIET, REPORT_PATTERN, SENSORCTL, ToolTest

STAMP = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}([+-]\d\d:\d\d|Z)")


def read_line(stream, timeout=10):
    """The next line the tool writes on a pipe; the test fails at the time-out."""
    ready, _, _ = select.select([stream], [], [], timeout)
    if not ready:
        raise AssertionError("no line within %s s" % timeout)
    return stream.readline()


def holds_open(pid, path):
    """Whether the process has `path` open: a monitor opens its outputs only
    once it catches its signals, so a signal sent after this is its to take."""
    folder = "/proc/%d/fd" % pid
    try:
        return any(os.path.realpath(os.path.join(folder, fd)) == os.path.realpath(path)
                   for fd in os.listdir(folder))
    except OSError:
        return False


class Monitor(ToolTest):
    def reports_sent(self, sim):
        """The text of every TemperatureReport the module sent, in order."""
        return [data[1:].decode("cp1251") for _, data in sim.sent() if data.startswith(b"T")]

    def assert_all_received(self, sim, raws):
        sent = self.reports_sent(sim)
        # Every report sent while the tool listened, in order; the last one
        # may have gone out as the tool stopped.
        self.assertEqual(raws, sent[:len(raws)])
        self.assertGreaterEqual(len(raws), len(sent) - 1)
        self.assertGreaterEqual(len(raws), 3)

    def test_a_data_report_nobody_asked_for_is_no_reading(self):
        # A "D" report (the sensor's data, the answer to a read) that comes
        # while monitor listens is not a temperature report: no reading.
        sim = self.start(*QUIET)
        tool = self.start_tool("--port", self.device(sim), "--format", "json", "monitor")
        data, report = b"D4 15 -03.25 C\x00", b"T+21.37 C\x00"
        out, lines = b"", 0
        deadline = time.monotonic() + 15
        # Each round sends a data report, then a temperature report; two
        # readings make sure a data report came while the port was open.
        while lines < 2 and time.monotonic() < deadline:
            sim.ask("send COM5 %s" % data.hex())
            time.sleep(0.2)
            sim.ask("send COM5 %s" % report.hex())
            while select.select([tool.stdout], [], [], 0.6)[0]:
                chunk = os.read(tool.stdout.fileno(), 4096)
                if not chunk:
                    break
                out += chunk
                if out.count(b"\n") > lines:
                    break
            lines = out.count(b"\n")
        tool.send_signal(signal.SIGINT)
        rest, err = tool.communicate(timeout=10)
        self.assertEqual((tool.returncode, err), (0, b""))
        readings = self.json_of((out + rest).decode("utf-8"))
        self.assertGreaterEqual(len(readings), 2)
        self.assertEqual({r["raw"] for r in readings}, {"+21.37 C"})
        self.assertEqual({r["temperature"] for r in readings}, {21.37})

    def test_json_lines_carry_time_number_and_raw_text(self):
        sim = self.start(*FAST_REPORTS)
        code, out, err = self.run_on(sim, "--format", "json", "monitor", "--duration", "1.2")
        self.assertEqual((code, err), (0, ""))
        readings = self.json_of(out)
        for reading in readings:
            self.assertEqual(list(reading), ["time", "temperature", "raw"])
            self.assertRegex(reading["time"], STAMP)
            self.assertNotEqual(reading["time"][-1], "Z")
            self.assertAlmostEqual(reading["temperature"], float(reading["raw"][:6]))
        self.assert_all_received(sim, [r["raw"] for r in readings])

    def test_csv_and_text_and_utc(self):
        sim = self.start(*FAST_REPORTS)
        code, out, _ = self.run_on(sim, "--format", "csv", "monitor", "--duration", "0.9", "--utc")
        self.assertEqual(code, 0)
        self.assertEqual(out.splitlines()[0], "time,temperature,raw")
        rows = list(csv.DictReader(io.StringIO(out)))
        self.assertTrue(rows)
        for row in rows:
            self.assertRegex(row["time"], STAMP)
            self.assertTrue(row["time"].endswith("Z"))
            self.assertAlmostEqual(float(row["temperature"]), float(row["raw"][:6]))

        code, out, _ = self.run_on(sim, "monitor", "--duration", "0.9")
        self.assertEqual(code, 0)
        for line in out.splitlines():
            self.assertRegex(line, STAMP.pattern + r"  [+-]?\d+\.\d+ C  [+-]\d\d\.\d\d C$")

    def test_time_stamps_carry_the_local_offset(self):
        sim = self.start(*FAST_REPORTS)
        # POSIX TZ strings need no time zone database: UTC+05:30 and UTC-03:00.
        for tz, offset in (("IST-5:30", "+05:30"), ("BRT3", "-03:00"), ("UTC0", "+00:00")):
            with self.subTest(tz=tz):
                before = datetime.datetime.now(datetime.timezone.utc)
                done = subprocess.run(
                    [SENSORCTL, "--port", self.device(sim), "--format", "json", "monitor",
                     "--duration", "0.6"], env={**os.environ, "TZ": tz}, capture_output=True,
                    timeout=10)
                after = datetime.datetime.now(datetime.timezone.utc)
                readings = self.json_of(done.stdout.decode())
                self.assertTrue(readings)
                for reading in readings:
                    self.assertTrue(reading["time"].endswith(offset), reading["time"])
                    when = datetime.datetime.fromisoformat(reading["time"])
                    self.assertTrue(before - datetime.timedelta(seconds=1) <= when <= after)

    def test_windows_1251_text_reaches_the_output_as_utf8(self):
        sim = self.start(*FAST_REPORTS, "--report-suffix", " Ёж №5 °")
        code, out, _ = self.run_on(sim, "--format", "json", "monitor", "--duration", "0.8")
        self.assertEqual(code, 0)
        readings = self.json_of(out)
        self.assertTrue(readings)
        for reading in readings:
            self.assertTrue(reading["raw"].endswith(" C Ёж №5 °"), reading["raw"])
            self.assertIsNotNone(reading["temperature"])  # the readout is the first 8 characters

    def test_a_file_is_appended_with_one_csv_header(self):
        sim = self.start(*FAST_REPORTS)
        path = os.path.join(sim.folder, "readings.csv")
        for _ in range(2):
            code, out, _ = self.run_on(sim, "--format", "csv", "monitor", "--duration", "0.7",
                                       "--output", path)
            self.assertEqual((code, out), (0, ""))
        with open(path, encoding="utf-8") as text:
            lines = text.read().splitlines()
        self.assertEqual(lines.count("time,temperature,raw"), 1)
        self.assertEqual(lines[0], "time,temperature,raw")
        self.assertGreaterEqual(len(lines), 1 + 4)

    def test_cut_reports_keep_their_text_and_have_no_number(self):
        # (pause inside each report in ms, --gap of the tool, whole reports expected)
        for pause, gap, whole in ((100, 20, False), (5, 80, True)):
            with self.subTest(pause=pause, gap=gap):
                sim = self.start(*FAST_REPORTS, "--do", "split-report COM5 %d" % pause)
                code, out, _ = self.run_on(sim, "--gap", str(gap), "--format", "json", "monitor",
                                           "--duration", "1.5")
                self.assertEqual(code, 0)
                readings = self.json_of(out)
                self.assertGreaterEqual(len(readings), 3)
                for reading in readings:
                    if whole:
                        self.assertRegex("T" + reading["raw"], REPORT_PATTERN.decode())
                        self.assertIsNotNone(reading["temperature"])
                    else:
                        # The first half only; its tail holds no response letter.
                        self.assertRegex(reading["raw"], r"^[+-]\d\d$")
                        self.assertIsNone(reading["temperature"])

    def test_a_number_longer_than_its_field_has_no_value_rather_than_a_wrong_one(self):
        # The field is 8 characters: "+9999999" of it would be a number the sensor never sent.
        texts = ["+99999999999999999999 C", "+1234567.5 C", "+21.50 C"]
        requests = []
        for at, text in enumerate(texts):
            requests += ["--do", "@%.1f send COM5 %s" % (0.3 + 0.2 * at, (b"T" + text.encode()).hex())]
        sim = self.start(*QUIET, *requests)
        code, out, _ = self.run_on(sim, "--format", "json", "monitor", "--duration", "1.3")
        self.assertEqual(code, 0)
        self.assertEqual([(r["raw"], r["temperature"]) for r in self.json_of(out)],
                         [(texts[0], None), (texts[1], None), (texts[2], 21.5)])

    def test_a_report_in_pieces_further_apart_than_the_gap_brings_a_hint_once(self):
        # (split, --gap, hint): the pieces 36 ms apart, as a busy adapter hands them over.
        for split, gap, hint in ((36, 30, "give --gap 50"), (36, 60, None)):
            with self.subTest(gap=gap):
                sim = self.start(*FAST_REPORTS, "--do", "split-report COM5 %d" % split)
                code, out, err = self.run_on(sim, "--gap", str(gap), "--format", "json", "monitor",
                                             "--duration", "1.5")
                self.assertEqual(code, 0, err)
                if hint:
                    self.assertEqual(err.count("a report seems to have come in pieces"), 1, err)
                    self.assertIn("more than --gap %d ms, and its rest was skipped: %s" % (gap, hint), err)
                else:
                    self.assertEqual(err, "")
                    raws = [r["raw"] for r in self.json_of(out)]  # whole: the gap holds the pieces together
                    self.assertGreaterEqual(len(raws), 3)
                    for raw in raws:
                        self.assertRegex("T" + raw, REPORT_PATTERN.decode())

    def test_ctrl_c_ends_it_cleanly_and_a_kill_loses_no_line_written(self):
        # (signal, exit code): Ctrl+C is a clean end; a kill cannot be caught,
        # but every line is flushed as it is written.
        for signum, expected in ((signal.SIGINT, 0), (signal.SIGTERM, 0), (signal.SIGKILL, -9)):
            with self.subTest(signal=signum):
                sim = self.start(*FAST_REPORTS)
                path = os.path.join(sim.folder, "readings.json")
                tool = self.start_tool("--port", self.device(sim), "--format", "json", "monitor",
                                       "--output", path)
                deadline = time.monotonic() + 10
                while time.monotonic() < deadline:
                    if os.path.exists(path):
                        with open(path) as text:
                            if text.read().count("\n") >= 3:
                                break
                    time.sleep(0.05)
                tool.send_signal(signum)
                _, err = tool.communicate(timeout=5)
                self.assertEqual((tool.returncode, err), (expected, b""))
                with open(path, encoding="utf-8") as text:
                    content = text.read()
                self.assertTrue(content.endswith("\n"))
                readings = [json.loads(line) for line in content.splitlines()]
                self.assert_all_received(sim, [r["raw"] for r in readings])

    def test_device_vanishing_ends_it_with_3_and_keeps_every_reading(self):
        sim = self.start(*FAST_REPORTS, "--do", "@1.2 vanish COM5")
        path = os.path.join(sim.folder, "readings.json")
        started = time.monotonic()
        code, out, err = self.run_on(sim, "--format", "json", "monitor", "--output", path,
                                     timeout=15)
        self.assertEqual(code, 3)
        self.assertIn("went away", err)
        self.assertIn(self.device(sim), err)
        self.assertLess(time.monotonic() - started, 5)  # noticed, not waited out
        with open(path, encoding="utf-8") as text:
            raws = [json.loads(line)["raw"] for line in text]
        # vanish waits until the host has taken what was sent: all of it is here.
        self.assertEqual(raws, self.reports_sent(sim))
        self.assertGreaterEqual(len(raws), 3)

    def wait_for_lines(self, path, count, timeout=10):
        wait_until(lambda: lines_in(path) >= count, timeout, "%d lines in %s" % (count, path))

    def test_sighup_reopens_the_output_and_every_reading_is_in_the_old_file_or_the_new(self):
        # As logrotate does it: the file moved, then SIGHUP; twice over.
        sim = self.start(*FAST_REPORTS)
        path = os.path.join(sim.folder, "readings.csv")
        tool = self.start_tool("--port", self.device(sim), "--format", "csv", "monitor", "--output", path)
        self.wait_for_lines(path, 4)
        for generation in (1, 2):
            os.rename(path, "%s.%d" % (path, generation) if generation == 1 else path + ".0")
            tool.send_signal(signal.SIGHUP)
            self.wait_for_lines(path, 4)
        self.assertIsNone(tool.poll())  # a SIGHUP is no stop
        tool.send_signal(signal.SIGTERM)
        _, err = tool.communicate(timeout=5)
        self.assertEqual(tool.returncode, 0)
        self.assertEqual(err.decode().count("opened again (SIGHUP)"), 2, err)
        rows = []
        for name in (path + ".1", path + ".0", path):  # oldest first
            with open(name, encoding="utf-8", newline="") as text:
                content = text.read()
            self.assertEqual(content.splitlines()[0], "time,temperature,raw")  # each file its header
            rows += list(csv.DictReader(io.StringIO(content)))
        times = [row["time"] for row in rows]
        self.assertEqual(times, sorted(set(times)))  # none twice
        self.assert_all_received(sim, [row["raw"] for row in rows])  # none lost

    def test_sighup_to_standard_output_is_no_stop_and_nothing_is_reopened(self):
        sim = self.start(*FAST_REPORTS)
        tool = self.start_tool("--port", self.device(sim), "--format", "json", "monitor")
        # A reading written: the signals are caught. Two more after the SIGHUP.
        lines = [read_line(tool.stdout)]
        tool.send_signal(signal.SIGHUP)
        lines += [read_line(tool.stdout), read_line(tool.stdout)]
        self.assertIsNone(tool.poll())
        tool.send_signal(signal.SIGINT)
        out, err = tool.communicate(timeout=5)
        self.assertEqual((tool.returncode, err), (0, b""))
        lines += out.splitlines(keepends=True)
        self.assert_all_received(sim, [json.loads(line)["raw"] for line in b"".join(lines).decode().splitlines()])

    def test_a_fifo_with_no_reader_is_waited_for_within_the_duration_and_a_stop(self):
        sim = self.start(*FAST_REPORTS)
        fifo = os.path.join(sim.folder, "readings.fifo")
        os.mkfifo(fifo)
        started = time.monotonic()
        code, out, err = self.run_on(sim, "monitor", "--output", fifo, "--duration", "0.5", timeout=10)
        self.assertLess(time.monotonic() - started, 3)
        self.assertEqual(code, 8)
        self.assertIn("waiting for a reader of the FIFO", err)
        self.assertIn("no reader of the FIFO came within --duration", err)
        self.assertEqual(self.rx(sim), b"")  # nothing was sent or read meanwhile
        tool = self.start_tool("--port", self.device(sim), "monitor", "--output", fifo)
        said = read_line(tool.stderr)  # said once the signals are caught
        self.assertIn(b"waiting for a reader of the FIFO", said)
        tool.send_signal(signal.SIGINT)
        _, err = tool.communicate(timeout=5)
        self.assertEqual(tool.returncode, 0)
        self.assertIn("stopped while waiting for a reader of the FIFO", (said + err).decode())
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))  # never replaced

    def test_a_device_node_as_output_is_written_into_as_the_device_never_replaced(self):
        sim = self.start(*FAST_REPORTS)
        node = os.path.join(sim.folder, "null")  # as /dev/null is: character device 1, 3
        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        code, _, err = self.run_on(sim, "monitor", "--output", node, "--duration", "0.8")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(stat.S_ISCHR(os.stat(node).st_mode))
        # SIGHUP opens no device again: it stays the one it is.
        tool = self.start_tool("--port", self.device(sim), "monitor", "--output", node)
        wait_until(lambda: holds_open(tool.pid, node), what="the monitor to open its output")
        tool.send_signal(signal.SIGHUP)
        # Time for a reopen to show on standard error, were there one.
        time.sleep(0.4)
        tool.send_signal(signal.SIGTERM)
        _, err = tool.communicate(timeout=5)
        self.assertEqual((tool.returncode, err), (0, b""))
        self.assertTrue(stat.S_ISCHR(os.stat(node).st_mode))

    def test_a_fifo_whose_reader_comes_gets_the_readings(self):
        sim = self.start(*FAST_REPORTS)
        fifo = os.path.join(sim.folder, "readings.fifo")
        os.mkfifo(fifo)
        tool = self.start_tool("--port", self.device(sim), "--format", "json", "monitor", "--output", fifo,
                               "--duration", "1.5")
        time.sleep(0.3)
        with open(fifo, encoding="utf-8") as reader:
            lines = reader.read().splitlines()
        _, err = tool.communicate(timeout=5)
        self.assertEqual(tool.returncode, 0, err)
        self.assertIn("a reader came", err.decode())
        self.assertGreaterEqual(len(lines), 3)
        self.assertTrue(all(json.loads(line)["raw"] for line in lines))

    def test_a_second_tool_cannot_share_the_port(self):
        sim = self.start(*FAST_REPORTS)
        tool = self.start_tool("--port", self.device(sim), "monitor", "--duration", "3")
        deadline = time.monotonic() + 5
        while "holders=1" not in sim.ask("state COM5") and time.monotonic() < deadline:
            time.sleep(0.02)
        code, _, err = self.run_on(sim, "link")
        self.assertEqual(code, 3)
        self.assertIn("busy", err)
        self.assertEqual(self.rx(sim), b"")
        tool.send_signal(signal.SIGINT)
        tool.communicate(timeout=5)
        self.assertEqual(tool.returncode, 0)


if __name__ == "__main__":
    unittest.main()
