"""The rules the module breaks on purpose, and the device vanishing."""

import os
import time
import unittest

from simharness import REPORT_PATTERN, SimulatorTest, ms

QUIET = ("--do", "reports COM5 off")
LINE_RATE = 115200 / 11  # bytes a second at 8N2


class Answers(SimulatorTest):
    def test_nak_refuses_every_packet_and_changes_nothing(self):
        sim = self.start(*QUIET, "--drift", "0", "--do", "nak COM5 on")
        host = sim.open()
        for command in (b"B\x03\x0a", b"C\x01", b"E"):
            host.write(command)
            self.assertEqual(host.read_for(0.15), b"N")
        host.write(b"D")
        self.assertEqual(host.read(14, 1.0), b"D1  1 +21.00 C")
        sim.ask("nak COM5 off")
        host.write(b"B\x03\x0a")
        self.assertEqual(host.read_for(0.15), b"Y")

    def test_answer_delays_per_letter_and_for_all(self):
        sim = self.start(*QUIET)
        host = sim.open()
        # (request, command, delay expected in ms); a letter's own delay wins over "*".
        cases = [
            ("delay COM5 E 120", b"E", 120),
            ("delay COM5 * 80", b"A", 80),
            ("delay COM5 * 80", b"E", 120),
            ("delay COM5 E off", b"E", 80),
            ("delay COM5 * off", b"A", 0),
        ]
        for request, command, expected in cases:
            with self.subTest(request=request, command=command):
                sim.ask(request)
                host.write(command)
                self.assertEqual(len(host.read(1, 1.0)), 1)
                rx, tx = [t for t, _, kind, _ in sim.log() if kind in ("rx", "tx")][-2:]
                self.assertTrue(expected <= round((tx - rx) * 1000) <= expected + 30, tx - rx)

    def test_answer_replaced_by_given_bytes(self):
        sim = self.start(*QUIET, "--do", "answer COM5 A 59")
        host = sim.open()
        host.write(b"A")
        self.assertEqual(host.read_for(0.15), b"Y")
        sim.ask("answer COM5 A off")
        host.write(b"A")
        self.assertEqual(host.read_for(0.15), b"&")

    def test_silent_module_reads_everything_and_sends_nothing(self):
        sim = self.start("--period", "0.2", "--grace", "0", "--do", "silent COM5 on")
        host = sim.open()
        host.write(b"ADE")
        self.assertNothingArrives(host, 0.6)
        self.assertEqual(sim.ask("rx COM5"), "414445")
        sim.ask("silent COM5 off")
        host.write(b"A")
        self.assertEqual(host.read(1, 0.5), b"&")

    def test_silent_port_role(self):
        sim = self.start(ports=("COM1=silent",))
        host = sim.open("COM1")
        host.write(b"A")
        self.assertNothingArrives(host, 1.3)  # no answer and no report

    def test_garbage_and_given_bytes_are_sent_as_told(self):
        sim = self.start(*QUIET)
        host = sim.open()
        sim.ask("garbage COM5 16")
        self.assertEqual(len(host.read_for(0.2)), 16)
        sim.ask("send COM5 00 ff26")
        self.assertEqual(host.read_for(0.2), b"\x00\xff&")


class BrokenReports(SimulatorTest):
    def first_report(self, *requests, command=None):
        """The host's view of the next report: (bytes waiting when it starts
        to arrive, the whole report, seconds from its first byte to its last).
        Reports come every 0.8 s, so the next one is not read with it."""
        options = ["--period", "0.8", "--grace", "0", "--drift", "0"]
        for request in requests:
            options += ["--do", request]
        self.sim = self.start(*options)
        host = self.sim.open()
        if command:
            host.write(command)
        self.assertTrue(host.wait_readable(1.5))
        started = last = time.monotonic()
        waiting = host.waiting()
        report = host.read_available()
        while host.wait_readable(0.3):
            report += host.read_available()
            last = time.monotonic()
        return waiting, report, last - started

    def test_split_report_arrives_in_two_halves(self):
        waiting, report, took = self.first_report("split-report COM5 200")
        self.assertEqual(waiting, 4)
        self.assertRegex(report, b"^" + REPORT_PATTERN + b"$")
        self.assertGreaterEqual(took, 0.18)

    def test_an_adapter_hands_over_a_write_in_two_pieces_a_timer_period_apart(self):
        # (requests, command, the whole response)
        cases = [
            (["adapter COM5 24", "reports COM5 off"], b"D", b"D1  1 +21.00 C"),
            (["adapter COM5 24"], None, b"T+21.00 C"),
            (["adapter COM5 16", "reports COM5 off"], b"D", b"D1  1 +21.00 C"),
        ]
        for requests, command, expected in cases:
            with self.subTest(requests=requests, command=command):
                _, report, _ = self.first_report(*requests, command=command)
                self.assertEqual(report, expected)
                # When the host reads them is the host's scheduling: the
                # pieces' distance is the simulator's own, in its log.
                timer = int(requests[0].split()[2])
                pieces = self.sim.sent()
                self.assertEqual([data for _, data in pieces],
                                 [expected[:len(expected) // 2], expected[len(expected) // 2:]])
                self.assertGreaterEqual(ms(pieces[1][0]) - ms(pieces[0][0]), timer)

    def test_an_adapter_hands_over_a_single_byte_at_once_and_keeps_the_order(self):
        # A timer far longer than anything else here: a piece it held would show.
        sim = self.start(*QUIET, "--do", "adapter COM5 1000")
        host = sim.open()
        host.write(b"E")
        self.assertEqual(host.read(1, 2.0), b"Y")
        (received, _, _, _), = [e for e in sim.log() if e[2] == "rx"]
        (sent, _), = sim.sent()
        self.assertLess(ms(sent) - ms(received), 1000)
        # The answer to E is written while the rest of D's is held: it comes behind.
        host.write(b"DE")
        self.assertEqual(host.read(7, 2.0), b"D1  1 +")
        self.assertEqual(host.read(8, 2.0), b"21.00 CY")
        sim.ask("adapter COM5 off")
        host.write(b"D")
        self.assertEqual(host.read(14, 2.0), b"D1  1 +21.00 C")
        self.assertEqual([data for _, data in sim.sent()],
                         [b"Y", b"D1  1 +", b"21.00 CY", b"D1  1 +21.00 C"])

    def test_zero_byte_inside_reports(self):
        cases = [
            (["zero-report COM5 on"], None, b"T+21\x00.00 C"),
            (["zero-report COM5 2", "reports COM5 off"], b"D", b"D1\x00  1 +21.00 C"),
        ]
        for requests, command, expected in cases:
            with self.subTest(requests=requests):
                self.assertEqual(self.first_report(*requests, command=command)[1], expected)

    def test_long_reports_arrive_whole_in_one_write(self):
        _, report, took = self.first_report("long-report COM5 4000")
        self.assertRegex(report, rb"^T\+21\.00 C[a-z]{3991}$")
        # The tty layer may hand a write this long to the host in 2 KB pieces,
        # but they follow each other at once.
        self.assertLess(took, 0.05)
        self.assertEqual([len(data) for _, data in self.sim.sent()], [4000])
        _, data_report, _ = self.first_report("long-report COM5 40", "reports COM5 off",
                                              command=b"D")
        self.assertRegex(data_report, rb"^D1  1[a-z]{26} \+21\.00 C$")

    def test_flood_at_line_rate(self):
        sim = self.start(*QUIET)
        host = sim.open()
        sim.ask("flood COM5 on")
        started = time.monotonic()
        data = host.read_for(0.8)
        elapsed = time.monotonic() - started
        sim.ask("flood COM5 off")
        self.assertTrue(0.8 * LINE_RATE <= len(data) / elapsed <= 1.1 * LINE_RATE,
                        len(data) / elapsed)
        self.assertRegex(data, b"^(" + REPORT_PATTERN + b")+$")


class Vanish(SimulatorTest):
    def test_vanish_waits_until_the_host_took_the_answer(self):
        sim = self.start(*QUIET)
        host = sim.open()
        host.write(b"E")
        time.sleep(0.1)
        sim.control.sendall(b"vanish COM5\n")
        time.sleep(0.3)
        self.assertTrue(os.path.islink(sim.link("COM5")))  # still there: the "Y" is unread
        self.assertEqual(host.read_available(), b"Y")
        self.assertEqual(sim.replies.readline().strip(), "ok")
        self.assertTrue(host.hung_up())
        self.assertFalse(os.path.lexists(sim.link("COM5")))
        # The device comes back.
        sim.ask("restart COM5")
        again = sim.open()
        again.write(b"A")
        self.assertEqual(again.read(1, 0.5), b"&")

    def test_vanish_now_loses_what_the_host_did_not_read(self):
        sim = self.start(*QUIET)
        host = sim.open()
        host.write(b"E")
        time.sleep(0.1)
        self.assertEqual(host.waiting(), 1)
        sim.ask("vanish COM5 now")
        self.assertTrue(host.hung_up())
        self.assertFalse(os.path.lexists(sim.link("COM5")))
        self.assertRegex(sim.ask_raw("send COM5 41"), "^error .*vanished")


if __name__ == "__main__":
    unittest.main()
