"""monitor --reconnect and --expect-period against the simulated module,
with a real Mosquitto broker on 127.0.0.1 where MQTT is part of it: the
device vanishing and coming back (its link removed and made again, as udev
does with /dev/serial/by-id/...), the reasons while waiting said once each,
the availability topic following the port, and a sensor that falls silent."""

import datetime
import fcntl
import json
import os
import shutil
import signal
import tempfile
import time
import unittest

import localbroker
from liveprocess import Running, Subscriber, wait_until
from toolharness import FAST_REPORTS, SENSORCTL, ToolTest

PREFIX = "sensorctl monitor: "


class Replug(ToolTest):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="sensorctl-reconnect-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def reports_sent(self, sim):
        return [data[1:].decode("cp1251") for _, data in sim.sent() if data.startswith(b"T")]

    def readings(self, text):
        return [json.loads(line) for line in text.splitlines() if line.strip()]

    def test_a_replugged_device_is_read_again_and_no_reading_is_lost(self):
        # The readings on standard output or in --output, and at the broker.
        for output in ("stdout", "file"):
            with self.subTest(output=output):
                self.replug_once(output)

    def replug_once(self, output):
        broker = localbroker.Broker()
        self.addCleanup(broker.stop)
        subscriber = Subscriber(self, broker, "sensorctl/lab/#", "sensorctl/lab/probe", self.folder)
        sim = self.start(*FAST_REPORTS, devices=True)
        # A link the simulator removes at vanish and makes again at restart.
        device = os.path.join(sim.devices, "COM5")
        self.assertTrue(os.path.islink(device))
        path = os.path.join(self.folder, "readings-%s.json" % output)
        args = ["--port", device, "--format", "json", "monitor", "--reconnect",
                "--mqtt", broker.url(), "--name", "lab"]
        if output == "file":
            args += ["--output", path]
        tool = Running(self, [SENSORCTL, *args], self.folder)
        def printed():
            if output == "stdout":
                return self.readings(tool.out())
            if not os.path.exists(path):
                return []
            with open(path, encoding="utf-8") as text:
                return self.readings(text.read())

        wait_until(lambda: len(printed()) >= 3, what="readings before")
        sim.ask("vanish COM5")  # once the tool has taken everything sent
        self.assertFalse(os.path.lexists(device))
        # Waiting, and said so at the broker: offline a second time (the first
        # was before the port was first open).
        wait_until(lambda: any("waiting for" in line for line in tool.err_lines()), what="waiting")
        wait_until(lambda: subscriber.messages().count(("sensorctl/lab/availability", "offline")) == 2,
                   what="offline")
        time.sleep(0.5)  # several attempts while it is away: still said once
        before = len(printed())
        sim.ask("restart COM5")
        wait_until(lambda: len(printed()) >= before + 3, what="readings after")
        self.assertEqual(tool.stop(), 0)

        readings = printed()
        raws = [r["raw"] for r in readings]
        sent = self.reports_sent(sim)
        # Every report the module sent while the port was open, in order; the
        # last may have gone out as the tool stopped.
        self.assertEqual(raws, sent[:len(raws)])
        self.assertGreaterEqual(len(raws), len(sent) - 1)
        self.assertEqual(tool.err_lines(), [
            PREFIX + "waiting for %s: not found (no such device)" % device,
            PREFIX + "%s: open again" % device,
        ])
        if output == "file":
            self.assertEqual(tool.out(), "")

        subscriber.mark("sensorctl/lab/probe", "end")
        messages = subscriber.messages()
        availability = [p for t, p in messages if t == "sensorctl/lab/availability"]
        # Offline until the port is first open, while it is away, and at the end.
        self.assertEqual(availability, ["offline", "online", "offline", "online", "offline"])
        published = [json.loads(p) for t, p in messages if t == "sensorctl/lab/temperature"]
        self.assertEqual(published, readings)
        # Readings while the port was open before it went away, and after it came back.
        kinds = [p if t.endswith("availability") else "reading"
                 for t, p in messages if t.endswith(("availability", "temperature"))]
        changes = [i for i, kind in enumerate(kinds) if kind != "reading"]
        self.assertEqual(kinds[:changes[1]].count("reading"), 0)
        self.assertGreaterEqual(kinds[changes[1]:changes[2]].count("reading"), 3)
        self.assertGreaterEqual(kinds[changes[3]:changes[4]].count("reading"), 3)

    def test_a_replug_found_back_at_the_first_try_is_said_and_shown_offline_all_the_same(self):
        # Stopped (SIGSTOP, a suspend, a loaded host) while the module is
        # replugged: when it runs again, the device it had is gone and the
        # new one opens at once.
        broker = localbroker.Broker()
        self.addCleanup(broker.stop)
        subscriber = Subscriber(self, broker, "sensorctl/lab/#", "sensorctl/lab/probe", self.folder)
        sim = self.start(*FAST_REPORTS, devices=True)
        device = os.path.join(sim.devices, "COM5")
        tool = Running(self, [SENSORCTL, "--port", device, "--format", "json", "monitor", "--reconnect",
                              "--mqtt", broker.url(), "--name", "lab"], self.folder)
        wait_until(lambda: len(self.readings(tool.out())) >= 2, what="readings before")
        tool.process.send_signal(signal.SIGSTOP)
        sim.ask("vanish COM5 now")
        sim.ask("restart COM5")
        self.assertTrue(os.path.lexists(device))
        before = len(self.readings(tool.out()))
        tool.process.send_signal(signal.SIGCONT)
        wait_until(lambda: len(self.readings(tool.out())) >= before + 2, what="readings after")
        self.assertEqual(tool.stop(), 0)
        self.assertEqual(tool.err_lines(), [PREFIX + "%s: went away" % device, PREFIX + "%s: open again" % device])
        subscriber.mark("sensorctl/lab/probe", "end")
        availability = [p for t, p in subscriber.messages() if t == "sensorctl/lab/availability"]
        self.assertEqual(availability, ["offline", "online", "offline", "online", "offline"])

    @unittest.skipUnless(os.geteuid() == 0, "needs root to run the tool as nobody and hold its port")
    def test_permission_denied_and_busy_while_waiting_are_each_said_once(self):
        sim = self.start(*FAST_REPORTS, devices=True)
        os.chmod(sim.folder, 0o755)
        os.chmod(self.folder, 0o755)
        # A link to the simulator's link, as /dev/serial/by-id/... is to /dev/ttyUSB0.
        by_id = os.path.join(self.folder, "usb-sim-if00")
        os.symlink(os.path.join(sim.devices, "COM5"), by_id)
        os.chmod(os.path.realpath(by_id), 0o666)
        # Root opens whatever the modes say: the tool runs as nobody.
        tool = Running(self, ["setpriv", "--reuid", "nobody", "--regid", "nogroup", "--clear-groups",
                              "--", *self.tool_for_anyone(), "--port", by_id, "--format", "json", "monitor",
                              "--reconnect"], self.folder)
        wait_until(lambda: len(self.readings(tool.out())) >= 2, what="readings before")

        def said(text):
            return lambda: any(text in line for line in tool.err_lines())
        sim.ask("vanish COM5")
        wait_until(said("not found"), what="not found")
        sim.ask("restart COM5")
        target = os.path.realpath(by_id)
        os.chmod(target, 0o000)
        wait_until(said("permission denied"), what="permission denied")
        time.sleep(0.5)
        holder = os.open(target, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
            os.chmod(target, 0o666)
            wait_until(said("busy"), what="busy")
            time.sleep(0.5)
            before = len(self.readings(tool.out()))
        finally:
            os.close(holder)
        wait_until(lambda: len(self.readings(tool.out())) >= before + 2, what="readings after")
        self.assertEqual(tool.stop(), 0)

        lines = tool.err_lines()
        self.assertEqual(len(lines), 4, lines)
        self.assertEqual(lines[0], PREFIX + "waiting for %s: not found (no such device)" % by_id)
        self.assertTrue(lines[1].startswith(PREFIX + "waiting for %s: permission denied; only its "
                                            "owner 'root' may read and write it" % by_id), lines[1])
        self.assertEqual(lines[2], PREFIX + "waiting for %s: busy: another program holds it" % by_id)
        self.assertEqual(lines[3], PREFIX + "%s: open again" % by_id)

    def test_a_port_not_there_at_start_is_waited_for_with_reconnect_only(self):
        sim = self.start(*FAST_REPORTS, "--do", "vanish COM5 now", devices=True)
        device = os.path.join(sim.devices, "COM5")
        code, _, err = self.run_tool("--port", device, "monitor", "--duration", "2")
        self.assertEqual(code, 3)
        self.assertIn("not found", err)

        tool = Running(self, [SENSORCTL, "--port", device, "--format", "json", "monitor",
                              "--reconnect"], self.folder)
        wait_until(lambda: len(tool.err_lines()) == 1, what="the waiting notice")
        sim.ask("restart COM5")
        wait_until(lambda: len(self.readings(tool.out())) >= 2, what="readings")
        self.assertEqual(tool.stop(), 0)
        self.assertEqual(tool.err_lines(), [PREFIX + "waiting for %s: not found (no such device)" % device,
                                            PREFIX + "%s: open" % device])

    def test_a_stop_while_waiting_ends_it_at_once(self):
        sim = self.start(*FAST_REPORTS, "--do", "vanish COM5 now", devices=True)
        tool = Running(self, [SENSORCTL, "--port", os.path.join(sim.devices, "COM5"), "monitor",
                              "--reconnect"], self.folder)
        wait_until(lambda: tool.err_lines(), what="the waiting notice")
        started = time.monotonic()
        self.assertEqual(tool.stop(), 0)
        self.assertLess(time.monotonic() - started, 1.0)


class Silence(ToolTest):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="sensorctl-silence-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_a_silent_sensor_is_said_after_three_periods_and_again_at_its_next_reading(self):
        sim = self.start("--period", "1", "--grace", "0", "--gap", "50")
        tool = Running(self, [SENSORCTL, "--port", self.device(sim), "--format", "json", "monitor",
                              "--expect-period", "1"], self.folder)
        readings = lambda: [json.loads(l) for l in tool.out().splitlines() if l.strip()]  # noqa: E731
        wait_until(lambda: len(readings()) >= 2, what="readings")
        sim.ask("reports COM5 off")
        wait_until(lambda: tool.err_lines(), timeout=8, what="the silence notice")
        noticed = time.time()
        last = readings()[-1]
        quiet = noticed - datetime_of(last["time"])
        # Three periods of 1 s since the last reading, seen within a second.
        self.assertGreaterEqual(quiet, 3.0 - 0.05)
        self.assertLess(quiet, 3.0 + 1.5)
        self.assertEqual(tool.err_lines(), [
            PREFIX + "%s: no reading for 3 s, 3 sending periods of 1 s (--expect-period): "
                     "is the sensor sending?" % self.device(sim)])
        count = len(readings())
        sim.ask("reports COM5 on")
        wait_until(lambda: len(tool.err_lines()) == 2, timeout=5, what="the notice of readings again")
        self.assertEqual(tool.stop(), 0)
        self.assertGreater(len(readings()), count)
        self.assertRegex(tool.err_lines()[1], r"^" + PREFIX + "%s: readings again, after \d+\.\d s "
                         "without one$" % self.device(sim))

    def test_without_the_option_silence_says_nothing_and_a_period_outside_the_list_is_refused(self):
        sim = self.start("--period", "1", "--grace", "0", "--do", "@1.5 reports COM5 off")
        code, out, err = self.run_on(sim, "--format", "json", "monitor", "--duration", "5.5")
        self.assertEqual((code, err), (0, ""))
        self.assertGreaterEqual(len(out.splitlines()), 1)
        for period in ("0", "3", "7", "120", "1.5", "x"):
            with self.subTest(period=period):
                code, _, err = self.run_tool("--port", self.device(sim), "monitor", "--expect-period",
                                             period)
                self.assertEqual(code, 2)
                self.assertIn("--expect-period", err)


def datetime_of(stamp):
    return datetime.datetime.fromisoformat(stamp).timestamp()


if __name__ == "__main__":
    unittest.main()
