"""What the module does wrong and how the tool answers it: Nak, silence,
late answers, bytes of no meaning, reports that arrive while an answer is
awaited, and failures in the middle of the production-line pass."""

import csv
import io
import time
import unittest

from toolharness import QUIET, ToolTest


class Answers(ToolTest):
    def test_nak_gives_4_for_every_command_that_it_answers(self):
        cases = [
            (["set", "--channel", "3", "--period", "10"], "\"N\" to set"),
            (["adjust", "up", "--steps", "2"], "\"N\" to adjust up"),
            (["store"], "\"N\" to store"),
            (["to-work", "--yes"], "\"N\" to to-work"),
        ]
        sim = self.start(*QUIET, "--do", "nak COM5 on")
        for args, message in cases:
            with self.subTest(args=args):
                code, out, err = self.run_on(sim, *args)
                self.assertEqual((code, out), (4, ""))
                self.assertIn(message, err)
        # adjust stopped at its first refused step.
        self.assertEqual(self.rx(sim), b"B\x03\x0a" + b"C\x01" + b"E" + b"R")

    def test_silence_gives_5_after_the_timeout(self):
        sim = self.start(*QUIET, "--do", "silent COM5 on")
        for timeout in (None, 300):
            with self.subTest(timeout=timeout):
                extra = ["--timeout", str(timeout)] if timeout else []
                started = time.monotonic()
                code, _, err = self.run_on(sim, *extra, "store")
                waited = time.monotonic() - started
                self.assertEqual(code, 5)
                self.assertIn("no answer to store within %d ms" % (timeout or 100), err)
                self.assertGreaterEqual(waited, (timeout or 100) / 1000)

    def test_an_answer_counts_only_within_the_timeout(self):
        # (answer delay ms, --timeout, exit code)
        cases = [(150, None, 5), (150, 400, 0), (30, None, 0)]
        for delay, timeout, expected in cases:
            with self.subTest(delay=delay, timeout=timeout):
                sim = self.start(*QUIET, "--do", "delay COM5 E %d" % delay)
                extra = ["--timeout", str(timeout)] if timeout else []
                code, _, _ = self.run_on(sim, *extra, "store")
                self.assertEqual(code, expected)

    def test_bytes_of_no_meaning_before_the_answer_are_skipped(self):
        # Noise, then the answer, in one write.
        noise = bytes([0x00, 0xFF, 0x13, 0x7E, 0x2B, 0x80, 0x0A])
        cases = [
            ("E", noise + b"Y", ["store"], 0),
            ("E", noise + b"N", ["store"], 4),
            ("A", noise + b"&", ["link"], 0),
            ("D", noise + b"D2 20 +19.50 C", ["--format", "json", "read"], 0),
        ]
        for letter, answer, args, expected in cases:
            with self.subTest(answer=answer):
                sim = self.start(*QUIET, "--do", "answer COM5 %s %s" % (letter, answer.hex()))
                code, out, _ = self.run_on(sim, *args)
                self.assertEqual(code, expected)
                if letter == "D":
                    (record,) = self.json_of(out)
                    self.assertEqual((record["channel"], record["period"], record["temperature"]),
                                     (2, 20, 19.5))

    def test_a_report_that_arrives_first_is_a_report_not_the_answer(self):
        # The report's text holds "N", "Y" and "&": read as letters, any one of
        # them would be taken for the answer.
        sim = self.start(*QUIET, "--report-suffix", " N Y &", "--do", "delay COM5 E 200")
        tool = self.start_tool("--port", self.device(sim), "--timeout", "500", "store")
        self.assertEqual(sim.ask("take COM5 1 3000"), "45")  # the tool sent "E"
        sim.ask("send COM5 %s" % b"T+21.37 C N Y &".hex())
        out, err = tool.communicate(timeout=10)
        self.assertEqual(tool.returncode, 0, err)
        self.assertIn(b"stored", out)

    def test_the_device_going_away_while_an_answer_is_awaited_gives_3(self):
        sim = self.start(*QUIET, "--do", "delay COM5 E 2000")
        tool = self.start_tool("--port", self.device(sim), "--timeout", "5000", "store")
        self.assertEqual(sim.ask("take COM5 1 3000"), "45")
        started = time.monotonic()
        sim.ask("vanish COM5 now")
        out, err = tool.communicate(timeout=10)
        self.assertEqual(tool.returncode, 3)
        self.assertIn(b"went away", err)
        self.assertLess(time.monotonic() - started, 1.5)  # noticed, not the timeout waited out


class ProgramFailures(ToolTest):
    def test_the_failed_step_is_named_with_its_exit_code(self):
        # (simulator requests, extra arguments, exit code, failed step)
        other = b"D5 30 +21.00 C".hex()
        cases = [
            (["silent COM5 on"], [], 5, "link"),
            (["nak COM5 on"], [], 4, "set"),
            (["delay COM5 E 300"], ["--store"], 5, "store"),
            (["answer COM5 D %s" % other], [], 6, "read-back"),
            (["answer COM5 D 4e"], [], 4, "read-back"),
            (["answer COM5 R 4e"], ["--to-work", "--yes"], 4, "to-work"),
        ]
        for requests, extra, expected, step in cases:
            for form in ("json", "text"):
                with self.subTest(requests=requests, format=form):
                    options = [*QUIET]
                    for request in requests:
                        options += ["--do", request]
                    sim = self.start(*options)
                    code, out, err = self.run_on(sim, "--format", form, "program", "--channel",
                                                 "3", "--period", "10", *extra)
                    self.assertEqual((code, err), (expected, ""))  # the summary alone tells it
                    self.assertEqual(len(out.splitlines()), 1)
                    if form == "json":
                        (summary,) = self.json_of(out)
                        self.assertEqual(
                            (summary["result"], summary["failed_step"], summary["exit_code"]),
                            ("failed", step, expected))
                    else:
                        self.assertTrue(out.startswith("sensorctl program: failed at %s: " % step),
                                        out)

    def test_read_back_difference_names_both_values(self):
        sim = self.start(*QUIET, "--do", "answer COM5 D %s" % b"D5 30 +21.00 C".hex())
        code, out, err = self.run_on(sim, "program", "--channel", "3", "--period", "10")
        self.assertEqual((code, err), (6, ""))
        self.assertIn("set channel 3, period 10; the sensor holds channel \"5\", period \"30\"", out)

    def test_read_back_names_what_differs(self):
        # (data report, what the message says)
        cases = [
            (b"D3 30 +21.00 C", 'read-back differs in the period only: set period 10, the sensor '
                                'holds period "30" (channel 3 as set)'),
            (b"D5 10 +21.00 C", 'read-back differs in the channel only: set channel 3, the sensor '
                                'holds channel "5" (period 10 as set)'),
            (b"D5 30 +21.00 C", 'read-back differs: set channel 3, period 10; the sensor holds '
                                'channel "5", period "30"'),
        ]
        for report, message in cases:
            with self.subTest(report=report):
                sim = self.start(*QUIET, "--do", "answer COM5 D %s" % report.hex())
                code, out, _ = self.run_on(sim, "--format", "json", "program", "--channel", "3",
                                           "--period", "10", "--store")
                (summary,) = self.json_of(out)
                self.assertEqual((code, summary["failed_step"], summary["stored"]),
                                 (6, "read-back", True))
                self.assertEqual(summary["message"], message)

    def test_a_port_that_cannot_be_opened_fails_the_pass_at_open(self):
        sim = self.start(*QUIET)
        code, out, err = self.run_tool("--port", sim.dosdevices + "/com8", "--format", "csv",
                                       "program", "--channel", "1", "--period", "1")
        self.assertEqual(code, 3)
        (record,) = csv.DictReader(io.StringIO(out))
        self.assertEqual((record["result"], record["failed_step"], record["exit_code"]),
                         ("failed", "open", "3"))
        self.assertIn("not found", record["message"])


if __name__ == "__main__":
    unittest.main()
