"""monitor --health-file and sensorctl health against the simulated module:
the file named by the option or by SENSORCTL_HEALTH_FILE (as the container
image sets it), the verdict while the port is open and once it has gone,
the file gone with the monitor, and the errors of both commands. The
verdict's timing (30 s away, three periods) is in HealthFileTests.cpp."""

import os
import shutil
import subprocess
import tempfile

from liveprocess import Running, wait_until
from toolharness import FAST_REPORTS, SENSORCTL, ToolTest


class Health(ToolTest):
    def setUp(self):
        super().setUp()
        self.folder = tempfile.mkdtemp(prefix="sensorctl-health-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.file = os.path.join(self.folder, "health")

    def health(self, *args, env=None):
        done = subprocess.run([SENSORCTL, "health", *args], capture_output=True, timeout=30,
                              env=env, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def test_the_monitor_says_how_it_goes_and_its_file_goes_with_it(self):
        sim = self.start(*FAST_REPORTS, devices=True)
        device = os.path.join(sim.devices, "COM5")
        env = dict(os.environ, SENSORCTL_HEALTH_FILE=self.file)
        tool = Running(self, [SENSORCTL, "--port", device, "monitor", "--reconnect"], self.folder, env=env)
        wait_until(lambda: self.health(env=env)[1] == "healthy: port %s open\n" % device, what="healthy, open")
        # The option names it as well as the variable.
        self.assertEqual(self.health("--health-file", self.file), (0, "healthy: port %s open\n" % device, ""))
        sim.ask("vanish COM5")
        # Away, but not long yet: healthy still, saying why it waits.
        wait_until(lambda: "away for" in self.health(env=env)[1], what="the port away")
        code, out, _ = self.health(env=env)
        self.assertEqual(code, 0)
        self.assertRegex(out, r"^healthy: port %s away for \d+ s: " % device)
        self.assertEqual(tool.stop(), 0)
        self.assertFalse(os.path.exists(self.file))
        code, out, err = self.health(env=env)
        self.assertEqual((code, err), (1, ""))
        self.assertRegex(out, r"^unhealthy: %s cannot be read \(.*\): is sensorctl monitor --health-file running\?\n$"
                         % self.file)

    def test_a_file_that_is_not_the_monitors_is_unhealthy(self):
        for contents in ("", "ok\n", "healthy\nport open\nwritten 12\n"):
            with open(self.file, "w") as f:
                f.write(contents)
            code, out, _ = self.health("--health-file", self.file)
            self.assertEqual(code, 1, contents)
            self.assertRegex(out, r"^(not a health file written by sensorctl monitor|not written for \d+ s: .*)\n$")

    def test_no_file_named_and_one_that_cannot_be_written_are_wrong_usage(self):
        env = {k: v for k, v in os.environ.items() if k != "SENSORCTL_HEALTH_FILE"}
        code, out, err = self.health(env=env)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("no --health-file given (nor SENSORCTL_HEALTH_FILE)", err)
        sim = self.start(*FAST_REPORTS)
        missing = os.path.join(self.folder, "no-such-folder", "health")
        code, out, err = self.run_on(sim, "monitor", "--duration", "1", "--health-file", missing)
        self.assertEqual((code, out), (2, ""))
        self.assertIn("--health-file %s: " % missing, err)
        self.assertIn("cannot be written", err)
