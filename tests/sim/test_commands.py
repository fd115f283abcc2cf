"""The module's answers to the host's commands, in programming and operating mode."""

import re
import unittest

from simharness import SimulatorTest

QUIET = ("--do", "reports COM5 off")


def data_fields(report):
    """channel, period text, temperature of a 14-byte DataReport."""
    match = re.fullmatch(rb"D(\d) (..) ([+-]\d\d\.\d\d) C", report)
    if not match:
        raise AssertionError("not a DataReport: %r" % report)
    return match.group(1), match.group(2), float(match.group(3))


class Answers(SimulatorTest):
    def test_every_command_gets_its_answer_and_nothing_more(self):
        sim = self.start(*QUIET)
        host = sim.open()
        cases = [
            (b"A", b"&"),
            (b"B\x03\x0a", b"Y"),
            (b"C\x01", b"Y"),
            (b"C\x00", b"Y"),
            (b"C\x07", b"N"),  # neither up nor down
            (b"E", b"Y"),
        ]
        for command, answer in cases:
            with self.subTest(command=command):
                host.write(command)
                self.assertEqual(host.read_for(0.15), answer)

    def test_answers_are_prompt_and_the_link_check_immediate(self):
        sim = self.start(*QUIET)
        host = sim.open()
        for command in (b"A", b"E", b"B\x01\x01", b"D"):
            host.write(command)
            self.assertTrue(host.read(1, 1.0))
        log = [(t, kind) for t, port, kind, _ in sim.log() if kind in ("rx", "tx")]
        delays = [round((log[i + 1][0] - log[i][0]) * 1000) for i in range(0, len(log), 2)]
        self.assertEqual([kind for _, kind in log], ["rx", "tx"] * 4)
        self.assertLessEqual(delays[0], 1)  # "A": the scan polls 1 ms after writing it
        for delay in delays[1:]:
            self.assertTrue(1 <= delay <= 15, delays)  # about --answer-delay (2 ms)

    def test_data_report_layout(self):
        # (channel, period, --period-text): channel digit, period characters
        cases = [
            (4, 15, "right", b"4", b"15"),
            (6, 60, "right", b"6", b"60"),
            (2, 5, "right", b"2", b" 5"),
            (2, 5, "left", b"2", b"5 "),
            (1, 1, "left", b"1", b"1 "),
        ]
        for channel, period, align, digit, period_text in cases:
            with self.subTest(channel=channel, period=period, align=align):
                sim = self.start(*QUIET, "--period-text", align)
                host = sim.open()
                host.write(bytes([0x42, channel, period]))
                self.assertEqual(host.read(1, 1.0), b"Y")
                host.write(b"D")
                report = host.read(14, 1.0)
                self.assertEqual(len(report), 14, report)
                self.assertEqual(data_fields(report)[:2], (digit, period_text))
                self.assertEqual(report[2:3], b" ")
                self.assertNothingArrives(host, 0.1)
                sim.remove()

    def test_correction_steps_move_the_temperature(self):
        sim = self.start(*QUIET, "--drift", "0", "--temperature", "21.5", "--step", "0.1")
        host = sim.open()
        readings = []
        for steps in ([], [1, 1, 1], [0], [0, 0, 0, 0, 0]):
            for step in steps:
                host.write(bytes([0x43, step]))
                self.assertEqual(host.read(1, 1.0), b"Y")
            host.write(b"D")
            readings.append(data_fields(host.read(14, 1.0))[2])
        self.assertEqual(readings, [21.5, 21.8, 21.7, 21.2])

    def test_arguments_are_taken_whenever_they_arrive(self):
        sim = self.start(*QUIET)
        host = sim.open()
        # "B" then "A" as its channel (65) and 15 as its period, one byte a write:
        # the "A" is an argument, not a link check.
        for part in (b"B", b"A"):
            host.write(part)
            self.assertNothingArrives(host, 0.15)
        host.write(b"\x0f")
        self.assertEqual(host.read_for(0.15), b"Y")
        host.write(b"D")
        self.assertEqual(data_fields(host.read(14, 1.0))[:2], (b"5", b"15"))
        # A lone "C" waits for its step too.
        host.write(b"C")
        self.assertNothingArrives(host, 0.15)
        host.write(b"\x01A")
        self.assertEqual(host.read_for(0.15), b"Y&")

    def test_bytes_that_are_no_command_are_ignored(self):
        sim = self.start(*QUIET)
        host = sim.open()
        host.write(b"xYZ\x00\xff&")
        self.assertNothingArrives(host)
        host.write(b"A")
        self.assertEqual(host.read_for(0.15), b"&")


class OperatingMode(SimulatorTest):
    def test_after_return_to_work_nothing_answers_until_restart(self):
        sim = self.start("--period", "0.2", "--grace", "0")
        host = sim.open()
        host.write(b"R")
        # A report may have gone out before the "R"; the "Y" is the last byte.
        self.assertTrue(host.read_for(0.15).endswith(b"Y"))
        self.assertIn("mode=operating", sim.ask("state COM5"))
        for command in (b"A", b"D", b"E", b"B\x01\x01", b"R"):
            host.write(command)
        self.assertNothingArrives(host, 0.6)  # no answers and no reports either
        sim.ask("restart COM5")
        host.write(b"A")
        self.assertEqual(host.read(1, 0.5), b"&")
        self.assertRegex(host.read(9, 1.0), rb"^T")

    def test_a_nak_to_return_to_work_stays_in_programming_mode(self):
        sim = self.start(*QUIET, "--do", "nak COM5 on")
        host = sim.open()
        host.write(b"R")
        self.assertEqual(host.read_for(0.15), b"N")
        host.write(b"A")
        self.assertEqual(host.read_for(0.15), b"&")


if __name__ == "__main__":
    unittest.main()
