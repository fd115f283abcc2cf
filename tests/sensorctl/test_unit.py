"""packaging/sensorctl-monitor@.service: systemd-analyze verify finds
nothing to say of it; it holds what a service on a gateway needs; and its
ExecStart, run as systemd runs it (a configuration file of the instance, a
credentials folder, a NOTIFY_SOCKET), reads the simulated module and
publishes to a real broker."""

import os
import shutil
import subprocess
import tempfile
import unittest

import localbroker
import unitfile
from notifysocket import NotifySocket, with_line
from toolharness import FAST_REPORTS, SENSORCTL, ToolTest


class Unit(ToolTest):
    def setUp(self):
        super().setUp()
        with open(unitfile.SOURCE_UNIT) as f:
            self.text = f.read()

    def test_systemd_analyze_verify_passes_without_a_word(self):
        code, said = unitfile.verify(self.text, os.path.abspath(SENSORCTL))
        self.assertEqual((code, said), (0, ""))
        # ...and it does find faults: a misspelt key, or a program not there.
        code, said = unitfile.verify(self.text.replace("Type=notify", "Typ=notify"),
                                     os.path.abspath(SENSORCTL))
        self.assertIn("Unknown key 'Typ'", said)
        code, said = unitfile.verify(self.text, "/nonexistent/sensorctl")
        self.assertNotEqual(code, 0)

    def test_it_is_a_hardened_notify_service_that_restarts(self):
        # (key, the values it must have)
        cases = [
            ("Type", ["notify"]), ("Restart", ["on-failure"]), ("DynamicUser", ["yes"]),
            ("SupplementaryGroups", ["dialout"]), ("NoNewPrivileges", ["yes"]),
            ("ProtectSystem", ["strict"]), ("ProtectHome", ["yes"]), ("PrivateTmp", ["yes"]),
            ("DevicePolicy", ["closed"]),
            ("LoadCredential", ["mqtt-password:/etc/sensorctl/%i.password", "mqtt-key:/etc/sensorctl/%i.key"]),
            ("RestartPreventExitStatus", ["2"]),
        ]
        for key, values in cases:
            with self.subTest(key=key):
                self.assertEqual(unitfile.settings(self.text, key), values)
        allowed = unitfile.settings(self.text, "DeviceAllow")
        for device in ("char-ttyUSB rw", "char-ttyACM rw"):
            self.assertIn(device, allowed)
        (watchdog,) = unitfile.settings(self.text, "WatchdogSec")
        self.assertTrue(watchdog.endswith("s"))

    def test_its_exec_start_runs_the_instances_file_as_systemd_would(self):
        sim = self.start(*FAST_REPORTS, prefix=False, devices=True)
        etc = tempfile.mkdtemp(prefix="sensorctl-etc-")
        self.addCleanup(shutil.rmtree, etc, True)
        notify = NotifySocket()
        self.addCleanup(notify.close)
        with localbroker.Broker() as broker:
            with open(os.path.join(etc, "lab.conf"), "w") as f:
                f.write('port = "%s"\nformat = json\n[monitor]\nmqtt = "%s"\nname = lab\n'
                        % (os.path.join(sim.devices, "COM5"), broker.url()))
            # SetCredential's default when there is no password file: one empty line.
            credentials = os.path.join(etc, "credentials")
            os.mkdir(credentials)
            with open(os.path.join(credentials, "mqtt-password"), "w") as f:
                f.write("\n")
            argv = unitfile.exec_start(self.text, SENSORCTL, "lab", etc)
            env = {**os.environ, "NOTIFY_SOCKET": notify.path, "CREDENTIALS_DIRECTORY": credentials,
                   "WATCHDOG_USEC": "30000000"}
            process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.addCleanup(lambda: process.poll() is None and process.kill())
            ready = notify.collect(15, until=lambda lines: "READY=1" in lines)
            self.assertTrue(with_line(ready, "READY=1"), ready)
            self.assertIn("broker %s connected" % broker.url(), with_line(ready, "STATUS=")[-1][1])
            reading = notify.collect(15, until=lambda lines: any(", the last at " in l for l in lines))
            self.assertTrue(reading, ready)
            process.terminate()
            out, err = process.communicate(timeout=15)
            self.assertEqual((process.returncode, err), (0, b""))
            self.assertTrue(self.json_of(out.decode()))  # format from the instance's file


if __name__ == "__main__":
    unittest.main()
