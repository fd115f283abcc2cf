"""The POSIX serial port: the line settings it applies, and what it says
when a device cannot be opened."""

import grp
import pwd
import os
import shutil
import subprocess
import tempfile
import termios
import unittest

from liveprocess import Running, wait_until
from toolharness import QUIET, SENSORCTL, ToolTest


class Port(ToolTest):
    def test_line_settings_are_the_links(self):
        sim = self.start(*QUIET)
        code, _, _ = self.run_on(sim, "link")
        self.assertEqual(code, 0)
        # The pty keeps the settings the tool left: the simulator holds it open.
        host = sim.open()
        iflag, oflag, cflag, lflag, ispeed, ospeed, cc = termios.tcgetattr(host.fd)
        self.assertEqual((ispeed, ospeed), (termios.B115200, termios.B115200))
        self.assertEqual(cflag & termios.CSIZE, termios.CS8)
        self.assertTrue(cflag & termios.CSTOPB)  # two stop bits
        self.assertFalse(cflag & termios.PARENB)
        self.assertFalse(cflag & termios.CRTSCTS)
        self.assertFalse(iflag & (termios.IXON | termios.IXOFF | termios.IXANY))
        self.assertFalse(lflag & (termios.ICANON | termios.ECHO | termios.ISIG))
        self.assertFalse(oflag & termios.OPOST)
        self.assertTrue(cflag & termios.CLOCAL)

    def test_ports_that_cannot_be_opened_are_named_with_the_cause(self):
        sim = self.start(*QUIET)
        plain = os.path.join(sim.folder, "plain-file")
        open(plain, "w").close()
        cases = [
            (os.path.join(sim.dosdevices, "com8"), "not found"),
            ("/dev/null", "not a serial port"),
            (plain, "not a serial port"),
        ]
        for path, cause in cases:
            with self.subTest(path=path):
                code, out, err = self.run_tool("--port", path, "read")
                self.assertEqual((code, out), (3, ""))
                self.assertIn("%s: %s" % (path, cause), err)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "needs root, to run the tool as a user without access")
    def test_permission_denied_names_the_cause_truly(self):
        sim = self.start(*QUIET)
        device = os.path.realpath(self.device(sim))
        info = os.stat(device)
        owner, group = pwd.getpwuid(info.st_uid).pw_name, grp.getgrgid(info.st_gid).gr_name
        # (mode, what the message must say, what it must not)
        cases = [
            # The owner and its group, as /dev/ttyUSB0 has it: joining the group helps.
            (0o660, ["belongs to group '%s', which may read and write it" % group,
                     "usermod -aG %s" % group], []),
            # The owner alone: joining its group would not help.
            (0o600, ["only its owner '%s' may read and write it" % owner,
                     "mode 0600, owner %s, group %s" % (owner, group), "udev rule",
                     "chgrp dialout %s && sudo chmod g+rw %s" % (device, device)], ["usermod"]),
            (0o640, ["only its owner '%s'" % owner], ["usermod"]),  # the group may only read
        ]
        for mode, says, not_said in cases:
            with self.subTest(mode=oct(mode)):
                os.chmod(device, mode)
                done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                       *self.tool_for_anyone(), "--port", device, "link"],
                                      capture_output=True, stdin=subprocess.DEVNULL, timeout=10)
                self.assertEqual(done.returncode, 3)
                err = done.stderr.decode()
                self.assertIn("%s: permission denied" % device, err)
                for text in says:
                    self.assertIn(text, err)
                for text in not_said:
                    self.assertNotIn(text, err)

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "needs root, to run the tool as a user without privileges")
    def test_a_monitor_killed_outright_leaves_the_port_to_a_user_without_privileges(self):
        # As a service's dynamic user after the watchdog's kill: the pty's
        # other end stays open, so whatever the killed one left on the tty stays.
        sim = self.start()
        device = os.path.realpath(self.device(sim))
        os.chmod(device, 0o666)
        as_nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", *self.tool_for_anyone(),
                     "--port", device]
        folder = tempfile.mkdtemp(prefix="sensorctl-port-")
        self.addCleanup(shutil.rmtree, folder, True)
        for holder in ("root", "nobody"):
            with self.subTest(holder=holder):
                command = (as_nobody if holder == "nobody" else [SENSORCTL, "--port", device]) + ["monitor"]
                monitor = Running(self, command, folder)
                wait_until(lambda: monitor.out().strip(), what="a first reading")
                busy = subprocess.run(as_nobody + ["link"], capture_output=True, stdin=subprocess.DEVNULL,
                                      timeout=10)
                self.assertEqual(busy.returncode, 3)
                self.assertIn("busy", busy.stderr.decode())
                monitor.process.kill()
                monitor.process.wait()
                done = subprocess.run(as_nobody + ["link"], capture_output=True, stdin=subprocess.DEVNULL,
                                      timeout=10)
                self.assertEqual((done.returncode, done.stderr.decode()), (0, ""))

if __name__ == "__main__":
    unittest.main()
