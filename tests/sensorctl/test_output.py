"""Where the results go: every failed write to standard output or --output
is told once with its cause and ends the run with exit code 8, and nothing
after it claims success."""

import os
import subprocess
import time
import unittest

from toolharness import FAST_REPORTS, QUIET, SENSORCTL, ToolTest

FULL = "sensorctl %s: %s: cannot be written: No space left on device"


class FailedWrites(ToolTest):
    def run_into(self, stdout, *args, closed=False):
        """sensorctl with standard output on `stdout` (or closed): (code, stderr)."""
        done = subprocess.run([SENSORCTL, *args], stdin=subprocess.DEVNULL, stdout=stdout,
                              stderr=subprocess.PIPE, timeout=30,
                              preexec_fn=(lambda: os.close(1)) if closed else None)
        return done.returncode, done.stderr.decode("utf-8")

    def test_a_full_standard_output_gives_8_once_for_every_command(self):
        sim = self.start(*QUIET)
        cases = [
            (["read"], "read"),
            (["--format", "json", "link"], "link"),
            (["program", "--channel", "2", "--period", "5"], "program"),
            (["monitor", "--duration", "1"], None),  # reports are off: nothing to write
        ]
        with open("/dev/full", "wb") as full:
            for args, command in cases:
                with self.subTest(args=args):
                    code, err = self.run_into(full, "--port", self.device(sim), *args)
                    if command is None:
                        self.assertEqual((code, err), (0, ""))
                        continue
                    self.assertEqual(code, 8, err)
                    self.assertEqual(err, FULL % (command, "standard output") + "\n")

    def test_monitor_ends_with_8_at_its_first_reading_that_cannot_be_written(self):
        sim = self.start(*FAST_REPORTS)
        with open("/dev/full", "wb") as full:
            for where, args in (("standard output", []), ("/dev/full", ["--output", "/dev/full"])):
                with self.subTest(where=where):
                    started = time.monotonic()
                    code, err = self.run_into(full if not args else subprocess.DEVNULL, "--port",
                                              self.device(sim), "monitor", "--duration", "20", *args)
                    self.assertEqual(code, 8, err)
                    self.assertEqual(err, FULL % ("monitor", where) + "\n")
                    self.assertLess(time.monotonic() - started, 10)  # not the whole --duration

    def test_a_closed_standard_output_is_a_failed_write_and_nothing_reaches_the_module(self):
        # Closed, its number would be the port's: the result would go to the module.
        sim = self.start(*QUIET)
        code, err = self.run_into(None, "--port", self.device(sim), "read", closed=True)
        self.assertEqual(code, 8, err)
        self.assertIn("sensorctl read: standard output: cannot be written: Bad file descriptor", err)
        self.assertEqual(self.rx(sim), b"D")

    def test_a_pipe_whose_reader_has_gone_gives_8_with_its_cause_not_a_silent_signal(self):
        # As `sensorctl read | true` and `sensorctl monitor | head -c10`.
        broken = "sensorctl %s: standard output: cannot be written: Broken pipe\n"
        sim = self.start(*QUIET)
        reader, writer = os.pipe()
        os.close(reader)
        code, err = self.run_into(writer, "--port", self.device(sim), "read")
        os.close(writer)
        self.assertEqual((code, err), (8, broken % "read"))

        sim = self.start(*FAST_REPORTS)
        monitor = subprocess.Popen([SENSORCTL, "--port", self.device(sim), "monitor", "--duration", "20"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: monitor.poll() is None and monitor.kill())
        self.assertEqual(len(monitor.stdout.read(10)), 10)
        monitor.stdout.close()
        _, err = monitor.communicate(timeout=10)
        self.assertEqual((monitor.returncode, err.decode()), (8, broken % "monitor"))

    def test_a_failed_pass_keeps_its_own_code_and_is_still_told(self):
        sim = self.start(*QUIET, "--do", "nak COM5 on")
        with open("/dev/full", "wb") as full:
            code, err = self.run_into(full, "--port", self.device(sim), "program", "--channel", "2",
                                      "--period", "5")
        self.assertEqual(code, 4)
        self.assertIn("sensorctl program: failed at set: the sensor answered \"N\" to set\n", err)
        self.assertIn(FULL % ("program", "standard output"), err)

    def test_help_into_a_full_device_gives_8(self):
        with open("/dev/full", "wb") as full:
            code, err = self.run_into(full, "--help")
        self.assertEqual(code, 8)
        self.assertIn("standard output: cannot be written", err)


if __name__ == "__main__":
    unittest.main()
