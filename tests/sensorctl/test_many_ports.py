"""program on several ports at once, against one simulator serving several
modules: each port's result, the summary and the exit code; the report and
JUnit files beside what the terminal says; a kill in the middle; the view on
a terminal (tmux); and the wrong uses of several ports."""

import csv
import datetime
import io
import json
import os
import resource
import shutil
import signal
import stat
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

from liveprocess import lines_in, wait_until
from toolharness import SENSORCTL, ToolTest

HEADER = ("started,ended,port,channel,period,stored,read_channel,read_period,temperature,"
          "to_work,result,failed_step,message,exit_code")
TIMEOUT_MS = 1500


def quiet(*ports):
    """Simulator options: no unsolicited reports on these ports."""
    options = []
    for port in ports:
        options += ["--do", "reports %s off" % port]
    return options


def stamp(text):
    return datetime.datetime.fromisoformat(text)


class Bench(ToolTest):
    """Six modules on a bench, and a seventh that is not given."""

    PORTS = ("COM1", "COM2", "COM3", "COM4", "COM5", "COM6")

    def start_bench(self):
        requests = [
            "silent COM2 on",                                      # no answer at all
            "answer COM3 E 4e",                                    # Naks the store
            "delay COM4 E 60000",                                  # vanishes while storing
            "answer COM5 D %s" % b"D3 30 +21.00 C".hex(),          # only the period differs
        ]
        options = quiet(*self.PORTS, "COM7") + ["--drift", "0"]
        for request in requests:
            options += ["--do", request]
        return self.start(*options, ports=tuple("%s=module" % p for p in self.PORTS + ("COM7",)))

    def run_bench(self, sim, *extra):
        """Runs the bench, vanishing COM4 once its store went out."""
        command = [SENSORCTL, "--timeout", str(TIMEOUT_MS)]
        for port in self.PORTS:
            command += ["--port", self.device(sim, port)]
        command += ["program", "--channel", "3", "--period", "10", "--store", *extra]
        tool = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.addCleanup(lambda: tool.poll() is None and tool.kill())
        # "A", "B 3 10", then "E": the store, whose answer never comes.
        self.assertEqual(sim.ask("take COM4 5 5000"), "4142030a45")
        sim.ask("vanish COM4 now")
        out, err = tool.communicate(timeout=30)
        return tool.returncode, out.decode("utf-8"), err.decode("utf-8")

    def expected(self, sim):
        """Port: (failed step, exit code, the reason in the summary)."""
        d = lambda port: self.device(sim, port)  # noqa: E731
        return {
            d("COM1"): ("", 0, None),
            d("COM2"): ("link", 5, "no answer within %d ms" % TIMEOUT_MS),
            d("COM3"): ("store", 4, 'the sensor answered "N"'),
            d("COM4"): ("store", 3, "went away"),
            d("COM5"): ("read-back", 6, 'read-back differs in the period only: set period 10, '
                                        'the sensor holds period "30" (channel 3 as set)'),
            d("COM6"): ("", 0, None),
        }

    def test_each_port_its_own_result_the_summary_and_the_first_failures_code(self):
        sim = self.start_bench()
        code, out, err = self.run_bench(sim)
        expected = self.expected(sim)
        # The first failure in port order is COM2's silence (5), though
        # COM3's Nak (4) ended long before it.
        self.assertEqual((code, err), (5, ""))
        lines = out.splitlines()
        self.assertEqual(len(lines), len(self.PORTS) + 1, out)
        by_port = {line.split(": ", 1)[0]: line for line in lines[:-1]}
        self.assertEqual(set(by_port), set(expected))
        for port, (step, _, reason) in expected.items():
            with self.subTest(port=port):
                if step:
                    self.assertTrue(by_port[port].startswith("%s: failed at %s: " % (port, step)),
                                    by_port[port])
                else:
                    self.assertEqual(by_port[port], "%s: programmed: channel 3, period 10, "
                                                    "stored, read back (21.00 C)" % port)
        failures = "; ".join("%s at %s: %s" % (port, step, reason)
                             for port, (step, _, reason) in expected.items() if step)
        self.assertEqual(lines[-1], "2 passed, 4 failed: " + failures)
        # Lines come as ports end: the passes before the silent port's timeout.
        self.assertEqual(lines[-2].split(": ")[0], self.device(sim, "COM2"))

        # Each port got its own exchanges and no other; COM7 was never opened.
        wire = {"COM1": b"AB\x03\x0aED", "COM2": b"A", "COM3": b"AB\x03\x0aE",
                "COM5": b"AB\x03\x0aED", "COM6": b"AB\x03\x0aED", "COM7": b""}
        for port, data in wire.items():
            self.assertEqual(self.rx(sim, port), data, port)
        self.assertNotIn("COM7", {p for _, p, kind, _ in sim.log() if kind == "host-open"})

    def test_report_and_junit_say_what_the_terminal_says(self):
        for name in ("bench.csv", "bench.jsonl"):
            with self.subTest(report=name):
                sim = self.start_bench()
                report = os.path.join(sim.folder, name)
                junit = os.path.join(sim.folder, "bench.xml")
                started = datetime.datetime.now().astimezone()
                code, out, _ = self.run_bench(sim, "--report", report, "--junit", junit)
                self.assertEqual(code, 5)
                terminal = {line.split(": ", 1)[0]: line.split(": ", 1)[1]
                            for line in out.splitlines()[:-1]}
                expected = self.expected(sim)

                with open(report, encoding="utf-8", newline="") as text:
                    content = text.read()
                if name.endswith(".csv"):
                    self.assertEqual(content.splitlines()[0], HEADER)
                    records = list(csv.DictReader(io.StringIO(content)))
                else:
                    records = [json.loads(line) for line in content.splitlines()]
                    self.assertEqual(list(records[0]), HEADER.split(","))
                self.assertEqual(sorted(r["port"] for r in records), sorted(expected))
                for record in records:
                    port = record["port"]
                    step, exit_code, _ = expected[port]
                    with self.subTest(port=port):
                        self.assertEqual(str(record["exit_code"]), str(exit_code))
                        self.assertEqual(record["failed_step"], step)
                        self.assertEqual(record["result"], "failed" if step else "passed")
                        self.assertEqual(str(record["channel"]), "3")
                        self.assertEqual(str(record["period"]), "10")
                        self.assertLessEqual(started - datetime.timedelta(seconds=1),
                                             stamp(record["started"]))
                        self.assertLessEqual(stamp(record["started"]), stamp(record["ended"]))
                        if step:
                            # The terminal's reason, with the port's own name left out.
                            self.assertEqual(terminal[port], "failed at %s: %s" % (
                                step, record["message"].replace(port + ": ", "")))
                        else:
                            self.assertEqual((str(record["read_channel"]), str(record["read_period"]),
                                              str(record["stored"]).lower()), ("3", "10", "true"))
                by_port = {r["port"]: r for r in records}
                self.assertEqual(str(by_port[self.device(sim, "COM5")]["read_period"]), "30")
                # A healthy port's pass is over long before a silent one's timeout.
                silent = stamp(by_port[self.device(sim, "COM2")]["started"])
                for port in ("COM1", "COM6"):
                    ended = stamp(by_port[self.device(sim, port)]["ended"])
                    self.assertLess(ended - silent, datetime.timedelta(milliseconds=TIMEOUT_MS))

                suite = ElementTree.parse(junit).getroot().find("testsuite")
                self.assertEqual((suite.get("tests"), suite.get("failures")), ("6", "4"))
                cases = suite.findall("testcase")
                self.assertEqual([c.get("name") for c in cases], list(expected))  # port order
                for case in cases:
                    step = expected[case.get("name")][0]
                    failure = case.find("failure")
                    with self.subTest(testcase=case.get("name")):
                        if not step:
                            self.assertIsNone(failure)
                            continue
                        self.assertEqual(failure.get("type"), step)
                        self.assertEqual(failure.get("message"), terminal[case.get("name")])
                self.assertEqual([f for f in os.listdir(sim.folder) if ".tmp-" in f], [])

    def test_records_of_later_runs_are_appended_under_the_one_header(self):
        sim = self.start(*quiet("COM1", "COM2"), ports=("COM1=module", "COM2=module"))
        report = os.path.join(sim.folder, "line.csv")
        for _ in range(2):
            code, _, _ = self.run_tool("--port", self.device(sim, "COM1"), "--port",
                                       self.device(sim, "COM2"), "program", "--channel", "2",
                                       "--period", "5", "--report", report)
            self.assertEqual(code, 0)
        # One port, as program has always run it, adds its record too.
        code, out, _ = self.run_tool("--port", self.device(sim, "COM1"), "program", "--channel",
                                     "2", "--period", "5", "--report", report)
        self.assertEqual((code, len(out.splitlines())), (0, 1))
        with open(report, newline="") as text:
            lines = text.read().splitlines()
        self.assertEqual(lines.count(HEADER), 1)
        self.assertEqual(len(list(csv.DictReader(io.StringIO("\n".join(lines))))), 5)

    def test_a_report_saved_again_by_a_spreadsheet_is_appended_to(self):
        # Excel's "CSV UTF-8" puts a byte-order mark first and ends lines with CR LF.
        sim = self.start(*quiet("COM1", "COM2"), ports=("COM1=module", "COM2=module"))
        folder = tempfile.mkdtemp(prefix="sensorctl-report-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        report = os.path.join(folder, "line.csv")
        run = ["--port", self.device(sim, "COM1"), "--port", self.device(sim, "COM2"), "program",
               "--channel", "2", "--period", "5", "--report", report]
        self.assertEqual(self.run_tool(*run)[0], 0)
        with open(report, "rb") as data:
            first = data.read()
        with open(report, "wb") as data:
            data.write(b"\xef\xbb\xbf" + first.replace(b"\n", b"\r\n"))
        code, _, err = self.run_tool(*run)
        self.assertEqual((code, err), (0, ""))
        with open(report, encoding="utf-8-sig", newline="") as text:
            rows = list(csv.reader(io.StringIO(text.read())))
        self.assertEqual(",".join(rows[0]), HEADER)
        # Two records of each run (in the order their ports ended), under the one header.
        self.assertEqual(sorted(r[2] for r in rows[1:]), sorted([self.device(sim, "COM1"),
                                                                 self.device(sim, "COM2")] * 2))
        # A mark before another header is refused all the same, and the file left as it was.
        other = os.path.join(folder, "other.csv")
        with open(other, "wb") as data:
            data.write(b"\xef\xbb\xbftime,temperature\r\n")
        code, out, err = self.run_tool(*run[:-1], other)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("its first line is not this report's header", err)
        with open(other, "rb") as data:
            self.assertEqual(data.read(), b"\xef\xbb\xbftime,temperature\r\n")


class ReportThatCannotGrow(ToolTest):
    def test_tells_why_and_leaves_the_file_as_it_was(self):
        # The file may not grow past its size (a full disk's ENOSPC, as EFBIG).
        def no_room():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (size, resource.RLIM_INFINITY))

        sim = self.start(*quiet("COM1", "COM2"), ports=("COM1=module", "COM2=module"))
        ports = ["--port", self.device(sim, "COM1"), "--port", self.device(sim, "COM2")]
        report = os.path.join(sim.folder, "line.csv")
        # (what the file held before, or None for no file)
        for before in (None, HEADER + "\n" + "a record of an earlier run\n"):
            with self.subTest(before=before):
                if before is not None:
                    with open(report, "w") as text:
                        text.write(before)
                size = len(before or "")
                done = subprocess.run(
                    [SENSORCTL, *ports, "program", "--channel", "2", "--period", "5", "--report",
                     report], stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                    preexec_fn=no_room, restore_signals=False)
                self.assertEqual(done.returncode, 8, done.stderr)
                self.assertIn("sensorctl program: %s: cannot be written: File too large "
                              "(a record is missing)\n" % report, done.stderr.decode())
                self.assertIn("2 passed, 0 failed", done.stdout.decode())
                if before is None:
                    self.assertFalse(os.path.exists(report))
                else:
                    with open(report) as text:
                        self.assertEqual(text.read(), before)


class Kill(ToolTest):
    def test_a_kill_in_the_middle_leaves_whole_records_only(self):
        # Eight ports that end one after another, 150 ms apart.
        ports = ["COM%d" % n for n in range(1, 9)]
        options = quiet(*ports)
        for n, port in enumerate(ports):
            options += ["--do", "delay %s D %d" % (port, 100 + 150 * n)]
        sim = self.start(*options, ports=tuple("%s=module" % p for p in ports))
        report = os.path.join(sim.folder, "kill.csv")
        command = [SENSORCTL, "--timeout", "5000"]
        for port in ports:
            command += ["--port", self.device(sim, port)]
        tool = subprocess.Popen(command + ["program", "--channel", "1", "--period", "1",
                                           "--report", report],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.addCleanup(lambda: tool.poll() is None and tool.kill())
        # Killed as soon as the third record is in, while the others are being made.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(report):
                with open(report, "rb") as data:
                    if data.read().count(b"\n") >= 4:
                        break
            time.sleep(0.005)
        tool.send_signal(signal.SIGKILL)
        tool.wait(timeout=5)
        with open(report, "rb") as data:
            content = data.read()
        self.assertTrue(content.endswith(b"\n"))
        rows = list(csv.reader(io.StringIO(content.decode("utf-8"))))
        self.assertEqual(",".join(rows[0]), HEADER)
        self.assertGreaterEqual(len(rows) - 1, 3)
        self.assertLess(len(rows) - 1, len(ports))  # killed before the end
        for row in rows[1:]:
            self.assertEqual(len(row), len(HEADER.split(",")), row)
            self.assertEqual((row[10], row[13]), ("passed", "0"))


class PortFreed(ToolTest):
    def test_a_port_whose_end_is_told_can_be_opened_while_the_others_go_on(self):
        # COM2 takes its time to answer the read-back; COM1 is done long before.
        sim = self.start(*quiet("COM1", "COM2"), "--do", "delay COM2 D 3000",
                         ports=("COM1=module", "COM2=module"))
        one, two = self.device(sim, "COM1"), self.device(sim, "COM2")
        tool = subprocess.Popen([SENSORCTL, "--timeout", "5000", "--port", one, "--port", two, "program",
                                 "--channel", "1", "--period", "1"],
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: tool.poll() is None and tool.kill())
        first = tool.stdout.readline().decode()
        self.assertTrue(first.startswith(one + ": programmed"), first)
        # Told: the next step of the line may take the port at once.
        code, out, err = self.run_tool("--port", one, "link")
        self.assertEqual((code, err), (0, ""))
        self.assertIsNone(tool.poll())  # COM2's pass still under way
        rest, _ = tool.communicate(timeout=30)
        self.assertEqual(tool.returncode, 0)
        self.assertTrue(rest.decode().startswith(two + ": programmed"), rest)


class Expect(ToolTest):
    def test_fewer_ports_than_expected_send_nothing(self):
        # COM2 does not exist; in port order it is the first failure.
        # (--expect, exit code, failed steps of COM1, COM2, COM3, bytes sent to COM1)
        cases = [
            ("3", 3, ("expect", "open", "expect"), b""),
            ("2", 3, ("", "open", ""), b"AB\x01\x01D"),
        ]
        for expect, expected_code, steps, wire in cases:
            with self.subTest(expect=expect):
                sim = self.start(*quiet("COM1", "COM3"), ports=("COM1=module", "COM3=module"))
                ports = [self.device(sim, p) for p in ("COM1", "COM2", "COM3")]
                code, out, err = self.run_tool(
                    "--port", ports[0], "--port", ports[1], "--port", ports[2], "--format", "json",
                    "program", "--channel", "1", "--period", "1", "--expect", expect)
                self.assertEqual(code, expected_code, err)
                records = {r["port"]: r["failed_step"] for r in self.json_of(out)}
                self.assertEqual(tuple(records[p] for p in ports), steps)
                self.assertEqual(self.rx(sim, "COM1"), wire)
                self.assertEqual(self.rx(sim, "COM3"), wire)
                if expect == "3":
                    self.assertIn("only 2 of the 3 ports opened, 3 expected: nothing sent", err)


class WrongUse(ToolTest):
    def test_is_refused_before_anything_is_sent(self):
        sim = self.start(*quiet("COM1", "COM2"), ports=("COM1=module", "COM2=module"))
        one, two = self.device(sim, "COM1"), self.device(sim, "COM2")
        program = ["program", "--channel", "1", "--period", "1"]
        folder = tempfile.mkdtemp(prefix="sensorctl-report-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        foreign = os.path.join(folder, "other.csv")
        fifo = os.path.join(folder, "fifo.csv")  # no reader: an open for writing would wait
        os.mkfifo(fifo)
        with open(foreign, "w") as text:
            text.write("time,temperature,raw\n2026-12-24T08:00:00Z,21.0,+21.00 C\n")
        # One device under other names: a link to it, a way through "..", the pty itself.
        link = os.path.join(folder, "module-link")
        os.symlink(one, link)
        node = os.path.join(folder, "null")  # as /dev/null is: character device 1, 3
        os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        through = os.path.join(os.path.dirname(one), "..", os.path.basename(os.path.dirname(one)),
                               os.path.basename(one))
        # (arguments, message)
        cases = [
            (["--port", one, "--port", one, *program], "the port %s is given twice" % one),
            (["--port", one, "--port", two, "--port", link, *program],
             "--port %s and --port %s name the same device" % (one, link)),
            (["--port", through, "--port", one, *program],
             "--port %s and --port %s name the same device" % (through, one)),
            (["--port", two, "--port", os.path.realpath(two), *program],
             "--port %s and --port %s name the same device" % (two, os.path.realpath(two))),
            (["--port", one, "--port", "auto", *program], "--port auto cannot be one of several"),
            (["--port", one, "--port", two, *program, "--expect", "3"],
             "--expect 3 is more than the 2 ports given"),
            (["--port", one, "--port", two, "read"], "only program takes several ports"),
            (["--port", one, "--port", two, "monitor"], "only program takes several ports"),
            # No session is opened before a waited-for port: the check must not hide there.
            (["--port", one, "--port", two, "monitor", "--reconnect", "--duration", "1"],
             "only program takes several ports"),
            (["--port", one, "--port", two, *program, "--report", os.path.join(folder, "r.txt")],
             "the report's format is not known"),
            (["--port", one, "--port", two, *program, "--report", foreign],
             "its first line is not this report's header"),
            (["--port", one, "--port", two, *program, "--report",
              os.path.join(folder, "none", "r.csv")], "cannot be written"),
            (["--port", one, "--port", two, *program, "--report", fifo],
             fifo + ": not a regular file"),
            (["--port", one, "--port", two, "--format", "csv", *program, "--report", "/dev/null"],
             "/dev/null: not a regular file"),
            (["--port", one, "--port", two, *program, "--junit",
              os.path.join(folder, "none", "j.xml")], "cannot be written"),
            (["--port", one, "--port", two, *program, "--junit", folder], "is a folder"),
            # A report replaces a file, never what is no file: a FIFO, a device node.
            (["--port", one, "--port", two, *program, "--junit", fifo], fifo + ": not a regular file"),
            (["--port", one, *program, "--junit", node], node + ": not a regular file"),
            (["--port", one, *program, "--junit", "/dev/null"], "/dev/null: not a regular file"),
            (["--port", one, "--port", two, *program, "--to-work"],
             "to-work needs --yes when standard input is not a terminal"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = self.run_tool(*args, timeout=10)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(message, err)
        self.assertEqual((self.rx(sim, "COM1"), self.rx(sim, "COM2")), (b"", b""))
        with open(foreign) as text:
            self.assertEqual(text.read().count("\n"), 2)  # left as it was
        self.assertEqual(sorted(os.listdir(folder)), ["fifo.csv", "module-link", "null", "other.csv"])
        self.assertTrue(stat.S_ISCHR(os.stat(node).st_mode) and stat.S_ISFIFO(os.stat(fifo).st_mode))
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))

    def test_a_junit_path_that_is_a_link_replaces_the_file_it_leads_to_and_stays_a_link(self):
        sim = self.start(*quiet("COM1"), ports=("COM1=module",))
        folder = tempfile.mkdtemp(prefix="sensorctl-junit-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        target, link = os.path.join(folder, "bench.xml"), os.path.join(folder, "latest.xml")
        with open(target, "w") as f:
            f.write("old")
        os.symlink("bench.xml", link)
        code, _, err = self.run_tool("--port", self.device(sim, "COM1"), "program", "--channel", "1",
                                     "--period", "1", "--junit", link)
        self.assertEqual(code, 0, err)
        self.assertEqual(os.readlink(link), "bench.xml")
        self.assertEqual(ElementTree.parse(target).getroot().get("name"), "sensorctl program")


class JunitText(ToolTest):
    def test_any_port_name_gives_well_formed_xml_that_reads_back_as_the_name(self):
        sim = self.start(*quiet("COM1"), ports=("COM1=module",))
        folder = tempfile.mkdtemp(prefix="sensorctl-junit-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        base = os.fsencode(folder) + b"/"
        # The markup characters, a tab, control bytes XML cannot hold, and
        # bytes that are no UTF-8 (a stray byte, a lead without its follower).
        passing = base + b"A & <b> \"c\" 'd'\te\x01\x1bf\xff\xc3("
        os.symlink(self.device(sim, "COM1"), passing)
        failing = base + b"caf\xe9 &amp; \xed\xa0\x80"  # Latin-1, an entity's text, a UTF-16 surrogate
        junit = os.path.join(folder, "run.xml")
        done = subprocess.run([SENSORCTL, "--port", passing, "--port", failing, "program", "--channel",
                               "1", "--period", "1", "--junit", junit], capture_output=True, timeout=30)
        self.assertEqual(done.returncode, 3, done.stderr)
        # (the name as XML gives it back: control bytes left out, U+FFFD for each byte that is no UTF-8)
        names = [os.fsdecode(base) + "A & <b> \"c\" 'd'\tef\ufffd\ufffd(",
                 os.fsdecode(base) + "caf\ufffd &amp; \ufffd\ufffd\ufffd"]
        suite = ElementTree.parse(junit).getroot().find("testsuite")
        cases = suite.findall("testcase")
        self.assertEqual([c.get("name") for c in cases], names)
        self.assertEqual(cases[0].find("system-out").text.split(": ")[0], names[0])
        failure = cases[1].find("failure")
        self.assertEqual(failure.text.split(": ")[0], names[1])
        self.assertTrue(failure.get("message").startswith("failed at open: not found"), failure.get("message"))


class TerminalView(ToolTest):
    """What an operator sees on a terminal: tmux runs the tool in a pane of
    its own server, and the pane's text is read back."""

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, *args], check=True,
                              capture_output=True, text=True).stdout

    def pane(self):
        return self.tmux("capture-pane", "-p", "-t", "bench").rstrip("\n").splitlines()

    def wait_for(self, condition, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            lines = self.pane()
            if condition(lines):
                return lines
            time.sleep(0.05)
        self.fail("the pane never showed it:\n" + "\n".join(self.pane()))

    PORTS = ("COM1", "COM2", "COM3", "COM4")

    def start_bench(self):
        """Four modules: COM2 Naks the store; COM4 takes its time to store,
        so that the pane is read while it is under way. (simulator, a folder)"""
        sim = self.start(*quiet(*self.PORTS), "--drift", "0", "--do", "answer COM2 E 4e",
                         "--do", "delay COM4 E 1500", ports=tuple("%s=module" % p for p in self.PORTS))
        folder = tempfile.mkdtemp(prefix="sensorctl-tmux-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.socket = os.path.join(folder, "tmux.socket")
        return sim, folder

    def run_in_pane(self, devices, columns):
        """program with --store on the devices, in a pane this many columns wide."""
        command = "%s --timeout 3000 %s program --channel 4 --period 15 --store; echo exit=$?" % (
            SENSORCTL, " ".join("--port " + d for d in devices))
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "bench", "-x", str(columns), "-y", "30",
                  "sh")
        self.addCleanup(lambda: subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                                               capture_output=True))
        self.tmux("send-keys", "-t", "bench", "clear; " + command, "Enter")

    def test_one_line_per_port_redrawn_in_place_and_the_summary(self):
        sim, _ = self.start_bench()
        devices = [self.device(sim, p) for p in self.PORTS]
        self.run_in_pane(devices, 200)

        def line_of(lines, device):
            return [line for line in lines if line.startswith(device + " ")]

        def under_way(lines):
            rows = [line_of(lines, d) for d in devices]
            return all(rows) and "store ..." in rows[3][0] and all(
                "  passed  " in row[0] or "  FAILED  " in row[0] for row in rows[:3])

        # Under way: COM4 shows its step, the others their results; no summary yet.
        during = self.wait_for(under_way)
        self.assertFalse(any("passed," in line for line in during))
        for device in devices:
            self.assertEqual(len(line_of(during, device)), 1, "\n".join(during))

        after = self.wait_for(lambda lines: any(line.startswith("exit=") for line in lines))
        for device in devices:  # one line each: redrawn, not a scrolling wall
            self.assertEqual(len(line_of(after, device)), 1, "\n".join(after))
        self.assertRegex(line_of(after, devices[0])[0], r"  passed  programmed: channel 4, "
                                                        r"period 15, stored, read back")
        self.assertRegex(line_of(after, devices[1])[0],
                         r'  FAILED  at store: the sensor answered "N" to store$')
        self.assertRegex(line_of(after, devices[3])[0], r"  passed  ")
        end = after.index("exit=4")
        self.assertEqual(after[end - 1],
                         '3 passed, 1 failed: %s at store: the sensor answered "N"' % devices[1])
        self.assertEqual([line for line in after[:end - 1] if line.strip()][-4:],
                         [line_of(after, d)[0] for d in devices])


    def test_long_names_in_a_narrow_terminal_keep_what_tells_them_apart_and_their_state(self):
        sim, folder = self.start_bench()
        # As udev names adapters of one make: alike but for their serial numbers.
        by_id = os.path.join(folder, "serial", "by-id")
        os.makedirs(by_id)
        serials = ["A50285B%d" % n for n in range(1, 5)]
        devices = []
        for port, serial in zip(self.PORTS, serials):
            devices.append(os.path.join(by_id, "usb-FTDI_FT232R_USB_UART_%s-if00-port0" % serial))
            os.symlink(self.device(sim, port), devices[-1])
        self.run_in_pane(devices, 40)

        def board(lines):
            """The board's rows, by the serial each shows; None until each shows once."""
            rows = [[line for line in lines if serial in line] for serial in serials]
            return [row[0] for row in rows] if all(len(row) == 1 for row in rows) else None

        def under_way(lines):
            # COM4 in its slow store, COM1 to COM3 done: the ports run side
            # by side, so on a loaded machine COM4 may reach its store
            # before COM2 has its answer; wait for both.
            rows = board(lines)
            return rows and "store ..." in rows[3] and all(
                "  passed" in row or "  FAILED" in row for row in rows[:3])

        during = self.wait_for(under_way)
        self.assertIn("  FAILED", board(during)[1])
        after = self.wait_for(lambda lines: any(line.startswith("exit=") for line in lines))
        # The summary names the ports whole; the board's rows are the lines above it.
        joined = self.tmux("capture-pane", "-p", "-J", "-t", "bench").rstrip("\n").splitlines()
        summary = [i for i, line in enumerate(joined) if line.startswith("3 passed, 1 failed: ")]
        self.assertEqual(len(summary), 1, "\n".join(after))
        rows = joined[summary[0] - 4:summary[0]]
        for row, serial, state in zip(rows, serials, ("passed", "FAILED", "passed", "passed")):
            with self.subTest(row=row):
                self.assertLessEqual(len(row), 39)  # no row wraps: the board stays in place
                self.assertRegex(row, r"^\S*%s\S*  %s" % (serial, state))


class ReportRotation(ToolTest):
    def test_sighup_reopens_the_report_between_records_and_none_is_lost(self):
        # COM1's pass ends at once, COM2's read-back answers a second later.
        sim = self.start(*quiet("COM1", "COM2"), "--do", "delay COM2 D 1000",
                         ports=("COM1=module", "COM2=module"))
        report = os.path.join(sim.folder, "bench.csv")
        tool = self.start_tool("--timeout", "3000", "--port", self.device(sim, "COM1"), "--port",
                               self.device(sim, "COM2"), "program", "--channel", "3", "--period", "10",
                               "--report", report)
        # COM1's record written (the header and one line) while COM2 waits.
        wait_until(lambda: lines_in(report) >= 2, 10, "COM1's record in the report")
        os.rename(report, report + ".1")
        tool.send_signal(signal.SIGHUP)
        _, err = tool.communicate(timeout=15)
        self.assertEqual(tool.returncode, 0, err)
        self.assertIn("--report %s: opened again (SIGHUP)" % report, err.decode())
        ports = []
        for name in (report + ".1", report):
            with open(name, encoding="utf-8", newline="") as text:
                content = text.read()
            self.assertEqual(content.splitlines()[0], HEADER)
            ports += [row["port"] for row in csv.DictReader(io.StringIO(content))]
        self.assertEqual(ports, [self.device(sim, "COM1"), self.device(sim, "COM2")])


if __name__ == "__main__":
    unittest.main()
