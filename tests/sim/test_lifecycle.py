"""Ports and their links, the log, the control channel and ending."""

import grp
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from simharness import SIMULATOR, SimulatorTest

LOG_LINE = re.compile(r"^\d+\.\d{3} (COM\d+|-) [a-z-]+( \S.*)?$")


class Ports(SimulatorTest):
    def test_links_are_made_replaced_kept_and_removed(self):
        for end in (signal.SIGTERM, signal.SIGINT, "quit"):
            with self.subTest(end=end):
                # com5 and com2 left over by someone else; com3 stays absent.
                sim = self.start(ports=("COM5=module", "com1=silent"),
                                 links=(("com5", "/dev/null"), ("com2", "/dev/null")))
                for name in ("COM5", "COM1"):
                    self.assertRegex(os.readlink(sim.link(name)), r"^/dev/pts/\d+$")
                self.assertEqual(os.readlink(sim.link("COM2")), "/dev/null")
                self.assertFalse(os.path.lexists(sim.link("COM3")))
                if end == "quit":
                    self.assertEqual(sim.ask("quit"), "")
                    code = sim.stop(None)
                else:
                    code = sim.stop(end)
                self.assertEqual(code, 0)
                self.assertEqual(os.listdir(sim.dosdevices), ["com2"])


class DevicePaths(SimulatorTest):
    """--links DIR: each port is also DIR/NAME, for a native program."""

    def test_ports_are_device_paths_with_or_without_a_wine_prefix(self):
        for prefix in (False, True):
            with self.subTest(prefix=prefix):
                sim = self.start(ports=("COM5=module", "ttyUSB0=silent"),
                                 prefix=prefix, devices=True)
                paths = {name: os.path.join(sim.devices, name) for name in ("COM5", "ttyUSB0")}
                self.assertEqual(sorted(os.listdir(sim.devices)), ["COM5", "ttyUSB0"])
                targets = {name: os.readlink(path) for name, path in paths.items()}
                self.assertEqual(sim.ask("ports"),
                                 "COM5=%s TTYUSB0=%s" % (targets["COM5"], targets["ttyUSB0"]))
                if prefix:
                    self.assertEqual(sorted(os.listdir(sim.dosdevices)), ["com5", "ttyusb0"])
                    self.assertEqual(os.readlink(sim.link("COM5")), targets["COM5"])
                else:
                    self.assertFalse(os.path.exists(sim.dosdevices))
                host = sim.open(path=paths["COM5"])
                host.write(b"A")
                self.assertEqual(host.read(1, 1.0), b"&")
                silent = sim.open(path=paths["ttyUSB0"])
                silent.write(b"A")
                self.assertNothingArrives(silent)
                # The device path goes with the device and comes back with it.
                sim.ask("vanish COM5 now")
                self.assertTrue(host.hung_up())
                self.assertFalse(os.path.lexists(paths["COM5"]))
                sim.ask("restart COM5")
                again = sim.open(path=paths["COM5"])
                again.write(b"A")
                self.assertEqual(again.read(1, 1.0), b"&")
                self.assertEqual(sim.stop(), 0)
                self.assertEqual(os.listdir(sim.devices), [])

    def test_each_pty_has_the_group_and_mode_given_before_its_link_appears(self):
        group = grp.getgrgid(os.getgid()).gr_name
        sim = self.start("--device-group", group, "--device-mode", "660",
                         ports=("ttyUSB0=module",), prefix=False, devices=True)
        path = os.path.join(sim.devices, "ttyUSB0")
        for when in ("at start", "after a replug"):
            with self.subTest(when=when):
                info = os.stat(path)
                self.assertEqual((stat.S_IMODE(info.st_mode), info.st_gid), (0o660, os.getgid()))
                sim.ask("vanish ttyUSB0 now")
                sim.ask("restart ttyUSB0")
        self.assertEqual(sim.stop(), 0)

    def test_what_is_not_a_link_is_never_replaced(self):
        folder = tempfile.mkdtemp(prefix="module-sim-test-")
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "ttyS9"), "w") as node:
            node.write("a real device")
        run = subprocess.run([sys.executable, SIMULATOR, "--links", folder, "--log", "-",
                              "--port", "COM5=module", "--port", "ttyS9=module"],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=10)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("ttyS9", run.stderr)
        # Nothing left behind, nothing touched.
        self.assertEqual(os.listdir(folder), ["ttyS9"])
        with open(os.path.join(folder, "ttyS9")) as node:
            self.assertEqual(node.read(), "a real device")


class Log(SimulatorTest):
    def test_every_byte_on_the_wire_is_logged_with_its_time(self):
        sim = self.start("--do", "reports COM5 off")
        host = sim.open()
        host.write(b"B\x06\x3c")
        self.assertEqual(host.read(1, 1.0), b"Y")
        host.write(b"A")
        self.assertEqual(host.read(1, 1.0), b"&")
        host.close()
        time.sleep(0.1)
        with open(sim.log_path) as text:
            lines = text.read().splitlines()
        for line in lines:
            self.assertRegex(line, LOG_LINE)
        events = [line.split(" ", 1)[1] for line in lines]
        self.assertEqual(events[events.index("COM5 host-open 1"):], [
            "COM5 host-open 1", "COM5 rx 42 06 3c", "COM5 tx 59", "COM5 rx 41", "COM5 tx 26",
            "COM5 host-close 0"])
        times = [float(line.split()[0]) for line in lines]
        self.assertEqual(times, sorted(times))
        # The same through the control channel.
        self.assertEqual(sim.ask("rx COM5"), "42063c41")
        self.assertEqual(sim.ask("log").split(" | "), lines)


class Control(SimulatorTest):
    def test_take_waits_for_the_bytes_and_forgets_them(self):
        sim = self.start("--do", "reports COM5 off")
        host = sim.open()
        host.write(b"E")
        self.assertEqual(sim.ask("take COM5 1 1000"), "45")
        started = time.monotonic()
        self.assertEqual(sim.ask("take COM5 1 200"), "")  # nothing new: waits its time
        self.assertGreaterEqual(time.monotonic() - started, 0.18)
        self.assertEqual(sim.ask("rx COM5"), "45")

    def test_bad_requests_are_refused_and_the_module_goes_on(self):
        sim = self.start("--do", "reports COM5 off")
        for request in ("bogus", "", "nak COM9 on", "nak COM5 maybe", "delay COM5 E",
                        "send COM5 zz", "period COM5 soon"):
            with self.subTest(request=request):
                self.assertRegex(sim.ask_raw(request), "^error ")
        host = sim.open()
        host.write(b"A")
        self.assertEqual(host.read(1, 1.0), b"&")

    def test_requests_from_the_command_line_run_at_start_and_later(self):
        sim = self.start("--do", "reports COM5 off", "--do", "nak COM5 on",
                         "--do", "@0.4 nak COM5 off")
        host = sim.open()
        host.write(b"E")
        self.assertEqual(host.read(1, 0.3), b"N")
        time.sleep(0.4)
        host.write(b"E")
        self.assertEqual(host.read(1, 0.3), b"Y")


if __name__ == "__main__":
    unittest.main()
