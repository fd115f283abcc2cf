"""monitor --history and sensorctl history against the simulated module, the
file read back with SQLite's own shell: every reading as the sensor wrote
it, in the file before any other output has it; a SIGKILL in a flood; a full
file system (a small tmpfs); one writer a file; files that are no history;
an older layout moved forward; retention from the configuration file; and
a replug shown as a gap while a monitor writes."""

import decimal
import errno
import hashlib
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from liveprocess import Running, wait_until
from toolharness import FAST_REPORTS, SENSORCTL, ToolTest, sqlite_lines, unix_millis

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
PREFIX = "sensorctl monitor: "


def sqlite(path, sql):
    """Rows of the sqlite3 shell's answer, each a list of texts."""
    return [line.split("|") for line in sqlite_lines(path, sql)]


def stored(path):
    """(t, value, raw) of every reading, the value as the history gives it back."""
    rows = sqlite(path, "SELECT t, coalesce(value, CASE WHEN centi IS NULL THEN '' ELSE "
                        "printf('%s%d.%02d', CASE WHEN centi < 0 THEN '-' ELSE '' END, abs(centi) / 100, "
                        "abs(centi) % 100) END), coalesce(raw, '') FROM reading ORDER BY t")
    return [(int(t), value, raw) for t, value, raw in rows]


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class HistoryTest(ToolTest):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="sensorctl-history-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.path = os.path.join(self.folder, "gateway.db")

    def monitor(self, sim, *extra, path=None, device=None):
        return Running(self, [SENSORCTL, "--port", device or self.device(sim), "--format", "json", "monitor",
                              "--utc", "--history", path or self.path, *extra], self.folder)

    def printed(self, tool):
        return [json.loads(line) for line in tool.out().splitlines() if line.strip()]

    def history(self, *args, path=None):
        return self.run_tool("history", "--history", path or self.path, "--utc", *args)

    def assertSound(self, path):
        self.assertEqual(sqlite(path, "PRAGMA integrity_check"), [["ok"]])

    def assertSameReadings(self, printed, kept):
        """Each reading printed is the one kept at its place: its instant, and
        the sensor's decimal or the report's text."""
        for line, (t, value, raw) in zip(printed, kept):
            self.assertLessEqual(abs(unix_millis(line["time"]) - t), 5, line)  # readings in one ms are kept 1 ms apart
            if line["temperature"] is None:
                self.assertEqual((value, raw), ("", line["raw"]))
            else:
                self.assertEqual(decimal.Decimal(value), decimal.Decimal(str(line["temperature"])), line)
                self.assertEqual(raw, "")


class Store(HistoryTest):
    def test_every_reading_is_in_the_file_as_the_sensor_wrote_it_and_history_gives_it_back(self):
        sim = self.start(*FAST_REPORTS, "--report-suffix", "")
        tool = self.monitor(sim)
        wait_until(lambda: len(self.printed(tool)) >= 6, what="readings")
        self.assertEqual(tool.stop(), 0)
        printed = self.printed(tool)
        kept = stored(self.path)
        self.assertEqual(len(kept), len(printed))
        self.assertSameReadings(printed, kept)
        # The sensor's own digits: "+21.37 C" is kept as 21.37, never 21.3699999.
        for line, (_, value, _) in zip(printed, kept):
            self.assertEqual(value, line["raw"].split()[0].lstrip("+"))
        self.assertSound(self.path)
        self.assertEqual(sqlite(self.path, "PRAGMA journal_mode; PRAGMA user_version"), [["wal"], ["2"]])

        code, out, err = self.history("--since", "1h", "--format", "json")
        self.assertEqual((code, err), (0, ""))
        given = self.json_of(out)
        self.assertEqual([g["time"] for g in given], [p["time"] for p in printed])
        self.assertEqual([g["temperature"] for g in given], [p["temperature"] for p in printed])
        # Buckets: the minute's count is every reading, its extremes theirs.
        code, out, _ = self.history("--since", "1h", "--every", "1h", "--format", "csv")
        self.assertEqual(code, 0)
        header, *rows = out.splitlines()
        self.assertEqual(header, "time,min,mean,max,count,gap,gap_until")
        self.assertEqual(sum(int(row.split(",")[4]) for row in rows if row.split(",")[4]), len(printed))
        values = [decimal.Decimal(v) for _, v, _ in kept]
        bucket_min = min(decimal.Decimal(row.split(",")[1]) for row in rows if row.split(",")[1])
        self.assertEqual(bucket_min, min(values))

    def test_a_kill_in_a_flood_leaves_a_sound_file_holding_every_reading_printed(self):
        # A report every 10 ms, each ended by a quiet line of 3 ms.
        sim = self.start("--period", "0.01", "--grace", "0", "--gap", "3")
        tool = Running(self, [SENSORCTL, "--port", self.device(sim), "--format", "json", "--gap", "2",
                              "monitor", "--utc", "--history", self.path], self.folder)
        wait_until(lambda: len(self.printed(tool)) >= 100, timeout=30, what="a flood of readings")
        tool.process.send_signal(signal.SIGKILL)
        tool.process.wait(10)
        self.assertSound(self.path)
        printed = self.printed(tool)
        kept = stored(self.path)
        # Written to the history before the line: at most the reading the kill cut off is kept alone.
        self.assertIn(len(kept) - len(printed), (0, 1))
        self.assertSameReadings(printed, kept)

    def small_disk(self):
        """A tmpfs of 8 MB of the test's own: a file system that fills up."""
        disk = os.path.join(self.folder, "disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m", "tmpfs", disk], capture_output=True)
        if mounted.returncode != 0:
            self.fail("a small tmpfs cannot be mounted here: %s" % mounted.stderr.decode())
        self.addCleanup(subprocess.run, ["umount", "-l", disk])
        return disk

    def fill(self, disk):
        """Fills the file system to its last byte; the filler's path."""
        filler = os.path.join(disk, "filler")
        with open(filler, "wb") as f:
            try:
                while True:
                    f.write(b"\0" * 65536)
                    f.flush()
            except OSError as error:
                self.assertEqual(error.errno, errno.ENOSPC)
        return filler

    def test_a_full_file_system_is_said_at_once_and_its_readings_written_once_there_is_room(self):
        disk = self.small_disk()
        path = os.path.join(disk, "gateway.db")
        sim = self.start(*FAST_REPORTS)
        tool = self.monitor(sim, path=path)
        wait_until(lambda: len(self.printed(tool)) >= 3, what="readings before")
        filler = self.fill(disk)
        full_at = len(self.printed(tool))
        wait_until(lambda: any("the disk is full" in line for line in tool.err_lines()), what="the notice")
        said_at = len(self.printed(tool))
        self.assertLessEqual(said_at - full_at, 2, "said at the first reading it could not write")
        (notice,) = [line for line in tool.err_lines() if "the disk is full" in line]
        self.assertEqual(notice[:len(PREFIX)], PREFIX)
        self.assertIn(path, notice)
        # The other outputs go on meanwhile.
        wait_until(lambda: len(self.printed(tool)) >= said_at + 10, what="readings while full")
        os.remove(filler)
        wait_until(lambda: any("written again" in line for line in tool.err_lines()), what="written again")
        wait_until(lambda: len(self.printed(tool)) >= said_at + 13, what="readings after")
        self.assertEqual(tool.stop(), 0)
        printed = self.printed(tool)
        kept = stored(path)
        self.assertEqual(len(kept), len(printed))  # none lost, none twice
        self.assertEqual(len({t for t, _, _ in kept}), len(kept))
        self.assertSameReadings(printed, kept)
        self.assertSound(path)

    def test_a_monitor_started_on_a_full_file_system_goes_on_and_says_what_it_could_not_keep(self):
        disk = self.small_disk()
        path = os.path.join(disk, "gateway.db")
        sim = self.start(*FAST_REPORTS)
        code, out, err = self.run_on(sim, "monitor", "--history", path, "--duration", "1")
        self.assertEqual((code, err), (0, ""))
        before = len(stored(path))
        filler = self.fill(disk)
        code, out, err = self.run_on(sim, "--format", "json", "monitor", "--history", path, "--duration", "2")
        # The lines went on; the history said it at once and at the end.
        self.assertEqual(code, 11)
        self.assertGreaterEqual(len(self.json_of(out)), 5)
        lines = err.splitlines()
        self.assertIn("the disk is full", lines[0])
        self.assertRegex(lines[-1], r"^sensorctl monitor: history %s: \d+ readings and events could not be "
                                    r"written before the end$" % path)
        os.remove(filler)  # SQLite's own shell cannot open the file either while the disk is full
        self.assertEqual(len(stored(path)), before)
        self.assertSound(path)
        # Started on a full disk again, and room comes while it runs: then
        # everything it read is in the file, once.
        filler = self.fill(disk)
        tool = self.monitor(sim, path=path)
        wait_until(lambda: any("the disk is full" in line for line in tool.err_lines()), what="the notice")
        wait_until(lambda: len(self.printed(tool)) >= 5, what="readings while full")
        os.remove(filler)
        wait_until(lambda: any("written again" in line for line in tool.err_lines()), what="written again")
        self.assertEqual(tool.stop(), 0)
        printed = self.printed(tool)
        kept = stored(path)[before:]
        self.assertEqual(len(kept), len(printed))
        self.assertSameReadings(printed, kept)
        self.assertSound(path)

    def test_a_second_monitor_on_the_same_file_is_refused_naming_it(self):
        sim = self.start(*FAST_REPORTS, ports=("COM5=module", "COM6=module"))
        first = self.monitor(sim)
        wait_until(lambda: len(self.printed(first)) >= 2, what="the first monitor's readings")
        code, out, err = self.run_tool("--port", self.device(sim, "COM6"), "monitor", "--history", self.path,
                                       "--duration", "5")
        self.assertEqual((code, out), (11, ""))
        self.assertEqual(err, PREFIX + self.path +
                         ": another sensorctl monitor writes this history (one monitor a file)\n")
        self.assertEqual(self.rx(sim, "COM6"), b"")  # refused before the port is opened
        self.assertEqual(first.stop(), 0)
        self.assertEqual(len(stored(self.path)), len(self.printed(first)))

    def test_files_that_are_no_history_of_this_version_are_refused_and_left_as_they_are(self):
        sim = self.start(*FAST_REPORTS)
        newer = os.path.join(self.folder, "newer.db")
        sqlite(newer, "PRAGMA application_id = 1396918321; CREATE TABLE reading(t); PRAGMA user_version = 3")
        text = os.path.join(self.folder, "readings.csv")
        with open(text, "w") as f:
            f.write("time,temperature\n2026-12-25T08:00:00Z,21.5\n")
        other = os.path.join(self.folder, "other.db")
        sqlite(other, "CREATE TABLE t(x); INSERT INTO t VALUES (42)")
        for path, said in ((newer, "a history of a newer sensorctl (layout 3; this one knows up to 2)"),
                           (text, "not an SQLite database"),
                           (other, "an SQLite database, but not a sensorctl history")):
            with self.subTest(file=os.path.basename(path)):
                before = digest(path)
                code, out, err = self.run_on(sim, "monitor", "--history", path, "--duration", "2")
                self.assertEqual((code, out), (11, ""))
                self.assertTrue(err.startswith(PREFIX + path + ": " + said), err)
                code, out, err = self.history(path=path)
                self.assertEqual((code, out), (11, ""))
                self.assertIn(path + ": " + said, err)
                self.assertEqual(digest(path), before)
                self.assertFalse(os.path.exists(path + "-wal"))
        self.assertEqual(self.rx(sim), b"")

    def test_a_file_of_the_older_layout_is_moved_forward_and_keeps_its_readings(self):
        with open(os.path.join(FIXTURES, "history-layout-1.sql")) as f:
            sqlite(self.path, f.read())
        before = stored(self.path)
        sim = self.start(*FAST_REPORTS)
        tool = self.monitor(sim)
        wait_until(lambda: len(self.printed(tool)) >= 2, what="readings")
        self.assertEqual(tool.stop(), 0)
        self.assertEqual(sqlite(self.path, "PRAGMA user_version"), [["2"]])
        self.assertEqual(stored(self.path)[:len(before)], before)
        # The minutes of the old readings, from the readings.
        self.assertEqual(sqlite(self.path, "SELECT t, n, sum, lo, hi FROM minute WHERE t < 1798185720000"),
                         [["1798185600000", "3", "6406", "2118", "2150"],
                          ["1798185660000", "2", "-1025", "-525", "-500"]])
        code, out, _ = self.history("--since", "2026-12-25T08:00Z", "--until", "2026-12-25T08:02Z")
        self.assertEqual(code, 0)
        *lines, stopped = out.splitlines()
        self.assertEqual(lines, [
            "2026-12-25T08:00:00.000Z  21.18 C",
            "2026-12-25T08:00:10.000Z  21.5 C",
            "2026-12-25T08:00:20.000Z  21.375 C",
            "2026-12-25T08:00:30.000Z  no number  \"+2?.50 C\"",
            "2026-12-25T08:00:31.000Z  gap until 2026-12-25T08:00:59.000Z (port-away)",
            "2026-12-25T08:01:00.000Z  -5.25 C",
            "2026-12-25T08:01:10.000Z  -5 C",
        ])
        # No monitor ran from its last reading to this one's start.
        self.assertRegex(stopped, r"^2026-12-25T08:01:10.000Z  gap until 20\S+Z \(stopped\)$")
        code, out, _ = self.history("--since", "2026-12-25T08:00Z", "--until", "2026-12-25T08:02Z",
                                    "--every", "1m")
        self.assertEqual(out.splitlines()[0], "2026-12-25T08:00:00.000Z  min 21.18  mean 21.35  max 21.50  count 3")

    def test_retention_from_the_configuration_file(self):
        sim = self.start(*FAST_REPORTS)
        now = int(time.time() * 1000)
        day = 86400000
        config = os.path.join(self.folder, "gateway.conf")
        with open(config, "w") as f:
            f.write('[monitor]\nhistory = "%s"\nhistory-keep-raw = "2d"\nhistory-keep-minutes = "30d"\n'
                    % self.path)
        code, out, _ = self.run_tool("--config", config, "--print-config")
        self.assertEqual(code, 0)
        self.assertRegex(out.replace(" ", ""), r"history-keep-raw=[\"']2d[\"']")
        # A file first made by a monitor, then given old readings and minutes.
        tool = Running(self, [SENSORCTL, "--port", self.device(sim), "--config", config, "monitor",
                              "--duration", "1"], self.folder)
        tool.process.wait(10)
        for age in (1, 3, 40):
            t = now - age * day
            sqlite(self.path, "INSERT INTO reading(t, centi) VALUES (%d, 2000);"
                              "INSERT INTO minute VALUES (%d, 1, 2000, 2000, 2000);" % (t, t - t % 60000))
        tool = Running(self, [SENSORCTL, "--port", self.device(sim), "--config", config, "monitor",
                              "--duration", "1"], self.folder)
        self.assertEqual(tool.process.wait(10), 0)
        ages = [round((now - int(t)) / day) for (t,) in sqlite(self.path, "SELECT t FROM reading WHERE t < %d"
                                                                          % (now - 3600000))]
        self.assertEqual(ages, [1])
        minutes = [round((now - int(t)) / day) for (t,) in sqlite(self.path, "SELECT t FROM minute WHERE t < %d"
                                                                             % (now - 3600000))]
        self.assertEqual(minutes, [3, 1])

    def test_history_reads_while_a_monitor_writes_and_shows_a_replug_as_a_gap(self):
        sim = self.start(*FAST_REPORTS, devices=True)
        device = os.path.join(sim.devices, "COM5")
        tool = self.monitor(sim, "--reconnect", device=device)
        counts = []
        for _ in range(5):
            wait_until(lambda: len(self.printed(tool)) > (counts[-1] if counts else 0), what="a reading")
            code, out, err = self.history("--since", "1h", "--format", "json")
            self.assertEqual((code, err), (0, ""))
            counts.append(len(self.json_of(out)))
        self.assertEqual(counts, sorted(counts))
        self.assertGreater(counts[-1], counts[0])
        sim.ask("vanish COM5")
        wait_until(lambda: any("waiting for" in line for line in tool.err_lines()), what="waiting")
        time.sleep(1)
        before = len(self.printed(tool))
        sim.ask("restart COM5")
        wait_until(lambda: len(self.printed(tool)) >= before + 3, what="readings after")
        self.assertEqual(tool.stop(), 0)
        code, out, _ = self.history("--since", "1h", "--format", "json")
        records = self.json_of(out)
        gaps = [r for r in records if "gap" in r]
        self.assertEqual([g["gap"] for g in gaps], ["port-away"])
        at = records.index(gaps[0])
        # Between the last reading before and the first after, a second or more long.
        self.assertLess(unix_millis(records[at - 1]["time"]), unix_millis(gaps[0]["time"]))
        self.assertLess(unix_millis(gaps[0]["until"]), unix_millis(records[at + 1]["time"]) + 1)
        self.assertGreaterEqual(unix_millis(gaps[0]["until"]) - unix_millis(gaps[0]["time"]), 1000)
        code, out, _ = self.history("--since", "1h", "--format", "csv")
        (row,) = [line for line in out.splitlines() if "port-away" in line]
        self.assertEqual(row.split(",")[1:4], ["", "", "port-away"])
        code, out, _ = self.history("--since", "1h")
        self.assertEqual(len([line for line in out.splitlines() if "gap until" in line]), 1)

    def test_a_sensor_that_falls_silent_is_a_gap_of_its_own(self):
        # Reports every 0.2 s: silent after three times that without one.
        sim = self.start(*FAST_REPORTS)
        tool = self.monitor(sim)
        wait_until(lambda: len(self.printed(tool)) >= 3, what="readings before")
        sim.ask("reports COM5 off")
        time.sleep(1.5)
        before = len(self.printed(tool))
        sim.ask("reports COM5 on")
        wait_until(lambda: len(self.printed(tool)) >= before + 2, what="readings after")
        self.assertEqual(tool.stop(), 0)
        printed = self.printed(tool)
        code, out, _ = self.history("--since", "1h", "--format", "json")
        gaps = [r for r in self.json_of(out) if "gap" in r]
        self.assertEqual([g["gap"] for g in gaps], ["silent"])
        # From the last reading before it to the first after it.
        self.assertEqual(gaps[0]["time"], printed[before - 1]["time"])
        self.assertEqual(gaps[0]["until"], printed[before]["time"])


class Command(HistoryTest):
    def test_times_it_cannot_read_are_wrong_usage_said_before_the_file_is_opened(self):
        missing = os.path.join(self.folder, "none.db")
        for args, said in (
                (["--since", "yesterday"], '"yesterday": not a time'),
                (["--until", "2026-02-30"], '"2026-02-30": not a time'),
                (["--every", "0m"], '"0m": not a length'),
                (["--since", "1h", "--until", "2h"], "--until (2h) is not after --since (1h)")):
            with self.subTest(args=args):
                code, out, err = self.history(*args, path=missing)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(said, err)
        code, out, err = self.history(path=missing)
        self.assertEqual((code, out, err), (11, "", "sensorctl history: %s: no such file\n" % missing))
        code, _, err = self.run_tool("history")
        self.assertEqual(code, 2)
        self.assertIn("which history? --history FILE", err)


if __name__ == "__main__":
    unittest.main()
