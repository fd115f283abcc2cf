"""A USB adapter's timing with the tool's default settings: the simulator's
output reaches the tool through an adapter whose latency timer hands every
response over in two pieces a timer period apart (16 ms, FTDI's default,
and 24 ms, later still as on a loaded host). read, program and monitor take
each report whole; a gap given shorter than the pieces' distance cuts it."""

import json
import re
import unittest

from toolharness import FAST_REPORTS, QUIET, REPORT_PATTERN, ToolTest

TIMERS = (16, 24)


class AdapterTiming(ToolTest):
    def adapter(self, timer, *options):
        sim = self.start(*options, "--drift", "0", "--do", "adapter COM5 %d" % timer)
        return sim

    def assert_in_pieces(self, sim, timer):
        """Each report did reach the tool in two pieces, a timer period apart."""
        sent = [(round(t * 1000), data) for t, data in sim.sent()]
        starts = [i for i, (_, data) in enumerate(sent) if data[:1] in (b"D", b"T")]
        # A report begun as the tool stopped may still have its rest held.
        if starts and starts[-1] == len(sent) - 1:
            starts.pop()
        self.assertTrue(starts)
        for i in starts:
            (first, head), (second, tail) = sent[i], sent[i + 1]
            self.assertEqual(len(head), len(head + tail) // 2)
            self.assertGreaterEqual(second - first, timer)

    def test_read_and_program_take_the_data_report_whole(self):
        for timer in TIMERS:
            with self.subTest(timer=timer, command="read"):
                sim = self.adapter(timer, *QUIET)
                code, out, err = self.run_on(sim, "--format", "json", "read")
                self.assertEqual(code, 0, err)
                (record,) = self.json_of(out)
                self.assertEqual((record["channel"], record["period"], record["temperature"]),
                                 (1, 1, 21.0))
                self.assert_in_pieces(sim, timer)
            with self.subTest(timer=timer, command="program"):
                sim = self.adapter(timer, *QUIET)
                code, out, err = self.run_on(sim, "--format", "json", "program", "--channel", "3",
                                             "--period", "10", "--store")
                self.assertEqual(code, 0, err)
                (record,) = self.json_of(out)
                self.assertEqual(record["result"], "passed", record)
                self.assertEqual(self.rx(sim), b"A" + b"B\x03\x0a" + b"E" + b"D")
                self.assertIn("channel=3 period=10", sim.ask("state COM5"))

    def test_monitor_takes_every_temperature_report_whole(self):
        for timer in TIMERS:
            with self.subTest(timer=timer):
                sim = self.adapter(timer, *FAST_REPORTS)
                code, out, err = self.run_on(sim, "--format", "json", "monitor", "--duration", "1.5")
                self.assertEqual(code, 0, err)
                readings = self.json_of(out)
                self.assertGreaterEqual(len(readings), 3)
                for reading in readings:
                    self.assertRegex("T" + reading["raw"], "^" + REPORT_PATTERN.decode() + "$")
                    self.assertEqual(reading["temperature"], 21.0)
                self.assert_in_pieces(sim, timer)

    def test_a_gap_given_shorter_than_the_pieces_distance_cuts_the_report(self):
        # The adapter really holds the rest back: a gap far shorter than its
        # timer cuts every report (the tool would have to wake 130 ms late
        # to see the pieces together).
        sim = self.adapter(150, *QUIET)
        code, _, err = self.run_on(sim, "--gap", "20", "read")
        self.assertEqual(code, 5)
        self.assertIn("the sensor's answer was cut: \"D1  1 +\" holds 6", err)
        sim = self.adapter(150, *FAST_REPORTS)
        code, out, _ = self.run_on(sim, "--gap", "20", "--format", "json", "monitor", "--duration", "1.5")
        self.assertEqual(code, 0)
        readings = self.json_of(out)
        self.assertGreaterEqual(len(readings), 2)
        for reading in readings:
            self.assertEqual((reading["raw"], reading["temperature"]), ("+21", None))


if __name__ == "__main__":
    unittest.main()
