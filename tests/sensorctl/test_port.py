"""The POSIX serial port: the line settings it applies, and what it says
when a device cannot be opened."""

import grp
import os
import shutil
import subprocess
import termios
import unittest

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
    def test_permission_denied_names_the_group_that_owns_the_device(self):
        sim = self.start(*QUIET)
        device = os.path.realpath(self.device(sim))
        os.chmod(device, 0o660)  # the owner and its group alone, as /dev/ttyUSB0 has it
        group = grp.getgrgid(os.stat(device).st_gid).gr_name
        done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                               os.path.abspath(SENSORCTL), "--port", device, "link"],
                              capture_output=True, stdin=subprocess.DEVNULL, timeout=10)
        self.assertEqual(done.returncode, 3)
        err = done.stderr.decode()
        self.assertIn("%s: permission denied" % device, err)
        self.assertIn("belongs to group '%s'" % group, err)
        self.assertIn("usermod -aG %s" % group, err)

if __name__ == "__main__":
    unittest.main()
