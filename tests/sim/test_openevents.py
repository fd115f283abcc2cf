"""The module's port when the host's open is told late: the kernel may queue
a pty's open event after the first bytes the host writes. One port of the
simulator in this process, over a stand-in for the rest of it, so that the
events come in exactly the order each case needs."""

import argparse
import os
import random
import select
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from modulesim.module import ModulePort  # noqa: E402
from modulesim.timers import Timers  # noqa: E402


class StandIn:
    """What a port asks of the simulator: links, the host watch, timers, the log."""

    def __init__(self, folder):
        self.folder = folder
        self.host_watch = self
        self.log = self
        self.timers = Timers()
        self.rng = random.Random(7)
        self.args = argparse.Namespace(
            period=1.0, gap=150.0, grace=300.0, answer_delay=0.0, temperature=21.0, drift=0.0,
            step=0.1, period_text="right", report_suffix="", device_group=None, device_mode=None)
        self.events = []

    def link_paths(self, name):
        return [os.path.join(self.folder, name)]

    def watch(self, path, port):
        return True

    def forget(self, port):
        pass

    def event(self, port, kind, detail="", at=None):
        self.events.append((kind, str(detail)))


class LateOpenEvent(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp(prefix="module-sim-open-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.sim = StandIn(folder)
        self.port = ModulePort(self.sim, "COM5", "module")
        self.addCleanup(self.port.close_device)
        self.port.reports_on = False
        self.host = os.open(os.path.join(folder, "COM5"), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, self.host)

    def command(self, data):
        """The host writes; the module reads it, as its loop would."""
        os.write(self.host, data)
        select.select([self.port.master], [], [], 1)
        self.port.readable()

    def landed(self):
        """Waits until the module's answer is in the host's queue: a pty hands
        bytes over a moment after they were written."""
        self.assertTrue(select.select([self.host], [], [], 1)[0], "nothing reached the host")

    def waiting(self):
        self.landed()
        return os.read(self.host, 64)

    def test_the_answer_to_a_command_sent_before_the_open_was_told_stays(self):
        self.command(b"A")
        self.landed()
        self.port.host_opened()  # the open's own event, after the command
        self.assertEqual(self.waiting(), b"&")
        self.assertEqual(self.port.holders, 1)
        self.assertNotIn("flush", [kind for kind, _ in self.sim.events])

    def test_what_the_last_host_left_unread_is_still_dropped_at_the_next_open(self):
        # (the new host's open event before its command, or after it)
        for late in (False, True):
            with self.subTest(late=late):
                self.port.host_opened()
                self.command(b"A")      # answered, never read
                self.landed()
                self.port.host_closed()
                self.sim.events.clear()
                if not late:
                    self.port.host_opened()
                self.command(b"E")
                if late:
                    self.port.host_opened()
                self.assertEqual(self.waiting(), b"Y")
                self.assertIn(("flush", "1"), self.sim.events)
                self.assertEqual(self.port.holders, 1)
                self.port.host_closed()
                self.assertEqual(self.port.holders, 0)


if __name__ == "__main__":
    unittest.main()
