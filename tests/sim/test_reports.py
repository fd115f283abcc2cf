"""Unsolicited TemperatureReports and the quiet the host needs around them."""

import time
import unittest

from simharness import REPORT_PATTERN, SimulatorTest, ms


def report_times(sim):
    return [t for t, data in sim.sent() if data.startswith(b"T")]


class Reports(SimulatorTest):
    def test_reports_arrive_whole_every_period(self):
        sim = self.start("--period", "0.25", "--grace", "0")
        host = sim.open()
        for _ in range(4):
            self.assertTrue(host.wait_readable(1.0))
            # One write: the whole report is waiting as soon as its first byte is.
            self.assertEqual(host.waiting(), 9)
            self.assertRegex(host.read_available(), b"^" + REPORT_PATTERN + b"$")
        times = report_times(sim)
        for earlier, later in zip(times, times[1:]):
            self.assertAlmostEqual(later - earlier, 0.25, delta=0.04)

    def test_the_period_is_in_seconds_and_set_by_the_parameters_command(self):
        sim = self.start("--grace", "0")
        host = sim.open()
        self.assertEqual(len(host.read(18, 2.5)), 18)
        first, second = report_times(sim)[:2]
        self.assertAlmostEqual(second - first, 1.0, delta=0.05)
        host.write(b"B\x01\x02")
        self.assertEqual(host.read(1, 0.2), b"Y")
        self.assertEqual(len(host.read(9, 3.0)), 9)
        answered = [t for t, data in sim.sent() if data == b"Y"][0]
        self.assertAlmostEqual(report_times(sim)[-1] - answered, 2.0, delta=0.05)

    def test_a_report_keeps_the_gap_after_every_send_and_command(self):
        sim = self.start("--period", "0.2", "--grace", "0", "--gap", "150")
        host = sim.open()
        for _ in range(3):
            self.assertRegex(host.read(9, 1.0), b"^" + REPORT_PATTERN + b"$")
            time.sleep(0.1)
            host.write(b"E")
            # Answers do not wait for the gap: the host polls for them at fixed times.
            self.assertEqual(host.read(1, 0.1), b"Y")
        time.sleep(0.3)
        events = [(t, kind) for t, port, kind, _ in sim.log() if kind in ("rx", "tx")]
        for t in report_times(sim):
            before = [ms(t) - ms(u) for u, _ in events if u < t]
            self.assertGreaterEqual(min(before, default=1000), 150, events)

    def test_a_report_waits_until_the_host_took_the_one_before(self):
        sim = self.start("--period", "0.1", "--grace", "0", "--gap", "50")
        host = sim.open()
        time.sleep(1.0)
        self.assertEqual(host.waiting(), 9)  # one report, not ten run together
        host.read_available()
        self.assertRegex(host.read(9, 0.5), b"^" + REPORT_PATTERN + b"$")

    def test_reports_go_only_to_a_host_that_holds_the_port(self):
        sim = self.start("--period", "0.1", "--gap", "50", "--grace", "300")
        sim.open().close()
        time.sleep(0.6)
        sim.ask("send COM5 41 42")  # left unread in the closed port
        time.sleep(0.05)
        host = sim.open()
        time.sleep(0.1)
        # What the closed port held was discarded when the host opened it.
        self.assertEqual(host.waiting(), 0)
        self.assertEqual(len(host.read(9, 1.0)), 9)
        log = sim.log()
        opens = [t for t, _, kind, _ in log if kind == "host-open"]
        closed = [t for t, _, kind, _ in log if kind == "host-close"][0]
        self.assertIn("flush 2", ["%s %s" % (kind, detail) for _, _, kind, detail in log])
        times = report_times(sim)
        self.assertFalse([t for t in times if closed < t < opens[-1]])
        self.assertGreaterEqual(ms(times[-1]) - ms(opens[-1]), 300)  # the grace after an open


if __name__ == "__main__":
    unittest.main()
