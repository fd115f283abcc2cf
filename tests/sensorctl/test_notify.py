"""monitor under systemd (Type=notify): READY=1, the STATUS= lines of
`systemctl status`, WATCHDOG=1 at the pace of WATCHDOG_USEC and STOPPING=1,
to a NOTIFY_SOCKET of the test's own, with the simulated module on a device
path and a real Mosquitto broker on 127.0.0.1."""

import json
import os
import re
import signal
import subprocess
import time
import unittest

import localbroker
from notifysocket import NotifySocket, with_line
from toolharness import FAST_REPORTS, SENSORCTL, ToolTest

WATCHDOG_USEC = 1000000  # pings expected every 0.5 s
PING = WATCHDOG_USEC / 2 / 1e6
STATUS = re.compile(r"STATUS=port (\S+) open; broker (\S+) connected; (\d+) readings?, "
                    r"(none yet|the last at (\S+))$")


class ServiceNotifications(ToolTest):
    def setUp(self):
        super().setUp()
        self.broker = localbroker.Broker()
        self.addCleanup(self.broker.stop)
        self.notify = NotifySocket()
        self.addCleanup(self.notify.close)
        self.sim = self.start(*FAST_REPORTS, ports=("COM5=module",), prefix=False, devices=True)
        self.port = os.path.join(self.sim.devices, "COM5")

    def start_monitor(self, watchdog_pid):
        """The monitor as systemd starts it; watchdog_pid: "own" (the
        monitor's pid, as systemd sets it), None (unset) or a pid."""
        env = {**os.environ, "NOTIFY_SOCKET": self.notify.path, "WATCHDOG_USEC": str(WATCHDOG_USEC)}
        env.pop("WATCHDOG_PID", None)
        command = [SENSORCTL, "--port", self.port, "--format", "json", "monitor",
                   "--mqtt", self.broker.url(), "--name", "svc"]
        if watchdog_pid == "own":  # the shell's pid is the monitor's after exec
            command = ["sh", "-c", 'WATCHDOG_PID=$$ exec "$@"', "sh", *command]
        elif watchdog_pid is not None:
            env["WATCHDOG_PID"] = str(watchdog_pid)
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def stop_monitor(self, process):
        process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=15)
        stopping = self.notify.collect(2, until=lambda lines: "STOPPING=1" in lines)
        return process.returncode, out.decode(), err.decode(), stopping

    def assert_pings_at_pace(self, messages):
        pings = [t for t, _ in with_line(messages, "WATCHDOG=1")]
        self.assertGreaterEqual(len(pings), 4, messages)
        gaps = [b - a for a, b in zip(pings, pings[1:])]
        # As sent: never more often than twice per timeout (the kernel's
        # stamps are on another clock than the monitor's, to the
        # microsecond), never so late that the watchdog would fire.
        self.assertGreater(min(gaps), PING - 0.005, gaps)
        self.assertLess(max(gaps), WATCHDOG_USEC / 1e6, gaps)

    def wait_stopped(self, process, stopped=True):
        """Until the kernel says the process is stopped (or runs again)."""
        deadline = time.monotonic() + 10
        while True:
            with open("/proc/%d/stat" % process.pid) as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            if (state == "T") == stopped:
                return time.time()
            self.assertLess(time.monotonic(), deadline, "state " + state)
            time.sleep(0.005)

    def test_ready_status_watchdog_and_stopping(self):
        for watchdog_pid in ("own", None):
            with self.subTest(WATCHDOG_PID=watchdog_pid):
                process = self.start_monitor(watchdog_pid)
                ready = self.notify.collect(15, until=lambda lines: "READY=1" in lines)
                self.assertTrue(ready and "READY=1" in ready[-1][1], ready)
                # Ready once the port is open and the broker answered, and says so.
                first_status = with_line(ready[-1:], "STATUS=")
                self.assertRegex(first_status[0][1], STATUS)
                match = STATUS.match(first_status[0][1])
                self.assertEqual(match.group(1, 2), (self.port, self.broker.url()))

                running = self.notify.collect(3.5)
                self.assert_pings_at_pace(running)
                code, out, err, stopping = self.stop_monitor(process)
                self.assertEqual((code, err), (0, ""))
                self.assertIn("STOPPING=1", stopping[-1][1])
                self.assertEqual(with_line(ready + running, "READY=1")[0][1], "READY=1")
                self.assertEqual(len(with_line(self.notify.messages, "READY=1")), 1)

                # Each status line counts the readings printed so far and
                # names the last one's time stamp.
                printed = [json.loads(line) for line in out.splitlines()]
                statuses = [STATUS.match(line) for _, line in with_line(running, "STATUS=")]
                self.assertGreaterEqual(len(statuses), 2, running)
                for status in statuses:
                    self.assertIsNotNone(status)
                    count = int(status.group(3))
                    self.assertGreater(count, 0)
                    self.assertEqual(status.group(5), printed[count - 1]["time"])
                counts = [int(s.group(3)) for s in statuses]
                self.assertEqual(counts, sorted(set(counts)))  # said again only when changed
                self.notify.messages.clear()

    def test_no_pings_for_a_watchdog_of_another_process(self):
        process = self.start_monitor(os.getppid())
        messages = self.notify.collect(15, until=lambda lines: "READY=1" in lines)
        messages += self.notify.collect(1.5)
        self.assertTrue(with_line(messages, "READY=1"))
        self.assertEqual(with_line(messages, "WATCHDOG=1"), [])
        self.assertEqual(self.stop_monitor(process)[0], 0)

    def test_pings_stop_while_the_process_is_stopped_and_come_back(self):
        process = self.start_monitor("own")
        self.notify.collect(15, until=lambda lines: "READY=1" in lines)
        self.assertTrue(with_line(self.notify.collect(2 * PING), "WATCHDOG=1"))
        process.send_signal(signal.SIGSTOP)
        stopped_at = self.wait_stopped(process)
        self.notify.collect(3 * PING)
        # Stopped until SIGCONT goes out: a ping the monitor sends the moment
        # it runs again may come before the test sees it running.
        continued_at = time.time()
        process.send_signal(signal.SIGCONT)
        self.wait_stopped(process, False)
        resumed = self.notify.collect(2 * PING, until=lambda lines: "WATCHDOG=1" in lines)
        self.assertTrue(with_line(resumed, "WATCHDOG=1"))
        sent_while_stopped = [t for t, _ in with_line(self.notify.messages, "WATCHDOG=1")
                              if stopped_at < t < continued_at]
        self.assertEqual(sent_while_stopped, [])
        self.assert_pings_at_pace(self.notify.collect(3))
        self.assertEqual(self.stop_monitor(process)[0], 0)


if __name__ == "__main__":
    unittest.main()
