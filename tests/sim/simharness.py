"""Runs tools/module-sim.py in a throwaway prefix folder and plays the host:
the tests open the pty slaves through the dosdevices links, as Wine does,
and talk to the simulator's control port."""

import errno
import fcntl
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

SIMULATOR = os.environ.get("MODULE_SIM") or os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "module-sim.py")

# A whole TemperatureReport of the simulator's default form.
REPORT_PATTERN = rb"T[+-]\d\d\.\d\d C"


def ms(stamp):
    """A log stamp in whole milliseconds, the log's resolution. A stamp is
    its instant rounded to the millisecond, so instants N ms or more apart
    have stamps N or more apart: intervals compare exactly in these whole
    numbers, not as differences of floats (1.6 - 1.3 < 0.3)."""
    return round(stamp * 1000)


class HostPort:
    """The host's side of one port: the pty slave, opened through its link."""

    def __init__(self, link):
        self.fd = os.open(link, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)

    def write(self, data):
        os.write(self.fd, data)

    def waiting(self):
        """Bytes in the host's input queue, as the host's driver reports them."""
        raw = fcntl.ioctl(self.fd, termios.FIONREAD, b"\0\0\0\0")
        return struct.unpack("i", raw)[0]

    def wait_readable(self, timeout):
        return bool(select.select([self.fd], [], [], timeout)[0])

    def read_available(self):
        try:
            return os.read(self.fd, 65536)
        except BlockingIOError:
            return b""

    def read(self, count, timeout):
        """Up to `count` bytes, waiting at most `timeout` seconds for them."""
        data = b""
        deadline = time.monotonic() + timeout
        while len(data) < count:
            left = deadline - time.monotonic()
            if left <= 0 or not self.wait_readable(left):
                break
            chunk = self.read_available()
            if not chunk:
                break
            data += chunk
        return data

    def read_for(self, seconds):
        """Everything that arrives within `seconds`."""
        return self.read(1 << 30, seconds)

    def hung_up(self, timeout=1.0):
        """True once the device behind the port has gone."""
        if not self.wait_readable(timeout):
            return False
        try:
            return os.read(self.fd, 1) == b""
        except OSError as error:
            return error.errno == errno.EIO

    def close(self):
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


class Simulator:
    """One simulator process with its own prefix folder, log and control port."""

    def __init__(self, *options, ports=("COM5=module",), links=(), prefix=True, devices=False):
        """links: (name, target) pairs already in dosdevices before the start;
        prefix: the folder is a Wine prefix (with dosdevices); devices: the
        ports are also device paths in the folder `devices` (--links)."""
        self.folder = tempfile.mkdtemp(prefix="module-sim-test-")
        self.dosdevices = os.path.join(self.folder, "dosdevices")
        self.devices = os.path.join(self.folder, "devices")
        self.log_path = os.path.join(self.folder, "sim.log")
        control_file = os.path.join(self.folder, "control")
        command = [sys.executable, SIMULATOR, "--log", self.log_path,
                   "--control-file", control_file, "--seed", "7"]
        if prefix:
            os.mkdir(self.dosdevices)
            for name, target in links:
                os.symlink(target, os.path.join(self.dosdevices, name))
            command += ["--prefix", self.folder]
        if devices:
            command += ["--links", self.devices]
        for port in ports:
            command += ["--port", port]
        self.process = subprocess.Popen(command + list(options), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.hosts = []
        deadline = time.monotonic() + 5
        while not os.path.exists(control_file):
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.process.kill()
                raise RuntimeError("the simulator did not start: %s" % self.process.stderr.read())
            time.sleep(0.02)
        with open(control_file) as text:
            self.control = socket.create_connection(("127.0.0.1", int(text.read())), timeout=5)
        self.replies = self.control.makefile("r")

    def link(self, name):
        return os.path.join(self.dosdevices, name.lower())

    def open(self, name="COM5", path=None):
        """The port through its COM port link, or through `path`."""
        host = HostPort(path or self.link(name))
        self.hosts.append(host)
        return host

    def ask(self, request):
        """The reply's text after "ok"; a reply of "error ..." fails."""
        reply = self.ask_raw(request)
        if reply != "ok" and not reply.startswith("ok "):
            raise AssertionError("%s: %s" % (request, reply))
        return reply[3:]

    def ask_raw(self, request):
        self.control.sendall((request + "\n").encode("ascii"))
        return self.replies.readline().strip()

    def log(self):
        """The log as (seconds, port, kind, detail) tuples. A request first:
        the simulator logs each write as it makes it, so once it answers, every
        byte the host has seen is in the log."""
        self.ask("ports")
        events = []
        with open(self.log_path) as text:
            for line in text:
                # The line's end off first: an event with no detail ("vanish")
                # would keep it in its kind.
                seconds, port, kind, *detail = line.rstrip("\n").split(" ", 3)
                events.append((float(seconds), port, kind, detail[0].strip() if detail else ""))
        return events

    def sent(self, port="COM5"):
        """(seconds, bytes) of every write of the module to the host."""
        return [(t, bytes.fromhex(d)) for t, p, k, d in self.log() if p == port and k == "tx"]

    def stop(self, how=signal.SIGTERM):
        for host in self.hosts:
            host.close()
        if self.process.poll() is None and how is not None:
            self.process.send_signal(how)
        try:
            return self.process.wait(timeout=5)
        finally:
            if self.process.poll() is None:
                self.process.kill()
            self.control.close()
            self.process.stderr.close()

    def remove(self):
        if self.process.poll() is None:
            self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class SimulatorTest(unittest.TestCase):
    """A fresh simulator per test, with the options of start()."""

    def start(self, *options, ports=("COM5=module",), links=(), prefix=True, devices=False):
        sim = Simulator(*options, ports=ports, links=links, prefix=prefix, devices=devices)
        self.addCleanup(sim.remove)
        return sim

    def assertNothingArrives(self, host, seconds=0.25):
        self.assertEqual(host.read_for(seconds), b"")
