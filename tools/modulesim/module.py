"""The radio module and the sensor behind it, on one pty."""

import collections
import fcntl
import os
import struct
import termios
import time

from modulesim.timers import Timers
from ptycom import links
from ptycom.ptydevice import PtyDevice

# 115200 baud, 1 start bit, 8 data bits, 2 stop bits.
LINE_BYTES_PER_SECOND = 115200 / 11

ARGUMENT_COUNTS = {b"A"[0]: 0, b"B"[0]: 2, b"C"[0]: 1, b"D"[0]: 0, b"E"[0]: 0, b"R"[0]: 0}
ACK, NAK, LINKED = b"Y", b"N", b"&"


def hex_spaced(data):
    return " ".join("%02x" % b for b in data)


class ModulePort:
    """One pty: the slave is the host's serial port, we are the module behind it."""

    def __init__(self, sim, name, role):
        self.sim = sim
        self.name = name.upper()
        self.links = sim.link_paths(name)
        self.device = None
        self.target = None
        self.received = bytearray()
        self.taken = 0
        # Faults: the module breaks the host's rules only when told to.
        self.silent = role == "silent"
        self.reports_on = role == "module"
        self.nak = False
        self.delays = {}
        self.answers = {}
        self.split_ms = 0
        self.latency_ms = 0
        self.zero_at = None
        self.long_length = 0
        self.flood = False
        # The sensor.
        self.channel = 1
        self.period = float(sim.args.period)
        self.correction = 0
        self.walk = 0.0
        self.open_device()

    # -- the pty and its links --

    @property
    def master(self):
        return self.device.master if self.device else None

    @property
    def slave(self):
        return self.device.slave if self.device else None

    def open_device(self):
        self.device = PtyDevice()
        self.target = self.device.target
        # The owner a USB adapter's device gets from udev, before any link names it.
        if self.sim.args.device_group is not None:
            os.fchown(self.device.slave, -1, self.sim.args.device_group)
        if self.sim.args.device_mode is not None:
            os.fchmod(self.device.slave, self.sim.args.device_mode)
        # Watched before any link names it: a host that opens the port the
        # moment its link appears must be seen opening it.
        self.holders = 0 if self.sim.host_watch.watch(self.target, self) else 1
        try:
            for link in self.links:
                links.make(link, self.target, replace=True)
        except BaseException:
            self.sim.host_watch.forget(self)
            self.unlink()
            self.device.close()
            self.device = None
            raise
        self.host_opened_at = time.monotonic() if self.holders else float("-inf")
        self.opens_taken_early = 0
        self.mode = "programming"
        self.pending = bytearray()
        self.answer_queue = collections.deque()
        self.answer_timer = None
        self.last_activity = float("-inf")
        self.split_timer = None
        self.held = bytearray()
        self.held_timer = None
        self.report_timer = self.sim.timers.at(time.monotonic() + self.interval(), self.report_tick)
        self.flood_timer = None
        self.flood_sent_at = None
        if self.flood:
            self.start_flood()

    @property
    def alive(self):
        return self.master is not None

    def unlink(self):
        for link in self.links:
            links.remove(link, self.target)

    def close_device(self):
        if self.device is None:
            return
        self.sim.host_watch.forget(self)
        for timer in (self.answer_timer, self.split_timer, self.held_timer, self.report_timer,
                      self.flood_timer):
            Timers.cancel(timer)
        self.answer_timer = self.split_timer = self.held_timer = None
        self.report_timer = self.flood_timer = None
        self.held = bytearray()
        self.device.close()
        self.device = None
        self.unlink()

    def host_queue(self):
        """Bytes sent that the host has not read yet."""
        if self.slave is None:
            return 0
        raw = fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0")
        return struct.unpack("i", raw)[0]

    def undelivered(self):
        """Bytes sent that have not reached the host or that it has not read."""
        return self.host_queue() + len(self.held)

    def host_opened(self, early=False):
        # The open's own event when the host's bytes already told of it.
        if not early and self.opens_taken_early:
            self.opens_taken_early -= 1
            return
        self.holders += 1
        # The grace counts from the logged instant itself.
        self.host_opened_at = time.monotonic()
        self.sim.log.event(self.name, "host-open", self.holders, at=self.host_opened_at)
        if self.holders == 1:
            left = self.host_queue()
            if left:
                termios.tcflush(self.slave, termios.TCIFLUSH)
                self.sim.log.event(self.name, "flush", left)

    def host_closed(self):
        self.holders = max(0, self.holders - 1)
        self.sim.log.event(self.name, "host-close", self.holders)

    def write(self, data):
        """What the module sends, through the adapter when it has a latency
        timer: a USB adapter hands the host what it has gathered each time
        its timer runs out. The worst case is taken every time: a write of
        two bytes or more straddles an expiry, its first half reaches the
        host at once and the rest a timer period later; whatever the module
        sends meanwhile waits with that rest."""
        if not self.alive or not data:
            return
        if self.latency_ms <= 0:
            self.deliver(data)
            return
        if self.held_timer is not None:
            self.held += data
            return
        if len(data) < 2:
            self.deliver(data)
            return
        half = len(data) // 2
        self.deliver(data[:half])
        self.held = bytearray(data[half:])
        expiry = time.monotonic() + self.latency_ms / 1000.0
        self.held_timer = self.sim.timers.at(expiry, self.timer_expired)

    def timer_expired(self):
        self.held_timer = None
        held, self.held = bytes(self.held), bytearray()
        self.deliver(held)

    def deliver(self, data):
        """One write to the host; what does not fit into its queue is dropped."""
        if not self.alive or not data:
            return
        try:
            written = os.write(self.master, data)
        except (BlockingIOError, OSError):
            written = 0
        # The gap counts from the logged instant itself.
        self.last_activity = time.monotonic()
        if written:
            self.sim.log.event(self.name, "tx", hex_spaced(data[:written]), at=self.last_activity)
        if written < len(data):
            self.sim.log.event(self.name, "drop", len(data) - written, at=self.last_activity)

    # -- commands from the host --

    def readable(self):
        try:
            data = os.read(self.master, 4096)
        except (BlockingIOError, OSError):
            return
        if not data:
            return
        if self.holders == 0:
            # Bytes from the host prove it holds the port. The kernel may
            # queue the open's event after them; taken only then, the flush
            # of what was left unread would take the answers to this host.
            self.opens_taken_early += 1
            self.host_opened(early=True)
        self.received += data
        self.last_activity = time.monotonic()
        self.sim.log.event(self.name, "rx", hex_spaced(data), at=self.last_activity)
        if self.mode != "programming":
            return
        for byte in data:
            if not self.pending and byte not in ARGUMENT_COUNTS:
                continue  # no command: the module ignores it
            self.pending.append(byte)
            if len(self.pending) == 1 + ARGUMENT_COUNTS[self.pending[0]]:
                command, self.pending = bytes(self.pending), bytearray()
                self.queue_answer(command)

    def delay_for(self, letter):
        if letter in self.delays:
            return self.delays[letter]
        if "*" in self.delays:
            return self.delays["*"]
        return 0 if letter == "A" else self.sim.args.answer_delay

    def queue_answer(self, command):
        if self.silent:
            return
        letter = chr(command[0])
        due = time.monotonic() + self.delay_for(letter) / 1000.0
        if self.answer_queue:  # answers keep the order of their commands
            due = max(due, self.answer_queue[-1][0])
        self.answer_queue.append((due, command))
        if len(self.answer_queue) == 1:
            self.answer_due()

    def answer_due(self):
        self.answer_timer = None
        while self.answer_queue and self.answer_queue[0][0] <= time.monotonic():
            _, command = self.answer_queue.popleft()
            if self.mode == "programming" and not self.silent:
                self.answer(command)
        if self.answer_queue:
            self.answer_timer = self.sim.timers.at(self.answer_queue[0][0], self.answer_due)

    def answer(self, command):
        letter, args = chr(command[0]), command[1:]
        reply, after = self.carry_out(letter, args)
        if letter in self.answers:
            reply = self.answers[letter]
        self.write(reply)
        if after:
            after()

    def carry_out(self, letter, args):
        """The sensor's side of a command: (the answer, what follows it)."""
        if letter == "A":
            return LINKED, None
        if letter == "D":
            return self.data_report(), None
        if self.nak:
            return NAK, None  # the packet did not reach the sensor: nothing changes
        if letter == "B":
            self.channel, self.period = args[0], float(args[1])
            self.reschedule_reports()
        elif letter == "C":
            if args[0] not in (0, 1):
                return NAK, None
            self.correction += 1 if args[0] else -1
        elif letter == "R":
            return ACK, lambda: self.set_mode("operating")
        return ACK, None

    def set_mode(self, mode):
        self.mode = mode
        self.pending = bytearray()
        self.sim.log.event(self.name, "mode", mode)

    # -- reports --

    def temperature(self):
        return self.sim.args.temperature + self.walk + self.correction * self.sim.args.step

    def temperature_text(self, width):
        # "+21.37" stays six characters over the whole range.
        value = max(-99.99, min(99.99, self.temperature()))
        return ("%+6.2f C" % value).rjust(width)

    def period_text(self):
        digits = str(int(round(self.period)) % 100)
        return digits.rjust(2) if self.sim.args.period_text == "right" else digits.ljust(2)

    def data_report(self):
        channel = chr(ord("0") + self.channel % 10)
        front = ("D" + channel + " " + self.period_text()).encode("ascii")
        return self.shape_report(front, self.temperature_text(9).encode("ascii"))

    def temperature_report(self):
        drift = self.sim.args.drift
        if drift:
            self.walk = self.walk * 0.95 + self.sim.rng.gauss(0, drift)
        text = self.temperature_text(8) + self.sim.args.report_suffix
        return self.shape_report(b"T" + text.encode("cp1251"), b"")

    def shape_report(self, front, back):
        """A report with the padding and zero byte that the faults ask for."""
        length = len(front) + len(back)
        filler = b""
        if self.long_length > length:
            pattern = b"abcdefghijklmnopqrstuvwxyz"
            count = self.long_length - length
            filler = (pattern * (count // len(pattern) + 1))[:count]
        report = front + filler + back
        if self.zero_at is not None:
            at = min(self.zero_at, len(report))
            report = report[:at] + b"\0" + report[at:]
        return report

    def send_report(self, report):
        if self.split_ms <= 0 or len(report) < 2:
            self.write(report)
            return
        half = len(report) // 2
        self.write(report[:half])
        resume = time.monotonic() + self.split_ms / 1000.0
        self.last_activity = resume  # nothing else starts in the pause

        def second_half():
            self.split_timer = None
            self.write(report[half:])
        self.split_timer = self.sim.timers.at(resume, second_half)

    def interval(self):
        # A period of 0 (the host's list had nothing selected) is taken as 1 s.
        return max(self.period, 0.05) if self.period > 0 else 1.0

    def reporting(self):
        return self.alive and self.reports_on and not self.silent and self.mode == "programming"

    def reschedule_reports(self):
        Timers.cancel(self.report_timer)
        self.report_timer = None
        if self.alive:
            self.report_timer = self.sim.timers.at(time.monotonic() + self.interval(),
                                                   self.report_tick)

    def report_tick(self):
        self.report_timer = None
        now = time.monotonic()
        period = self.interval()
        if not self.reporting() or self.flood:
            self.report_timer = self.sim.timers.at(now + period, self.report_tick)
            return
        quiet_from = max(self.last_activity + self.sim.args.gap / 1000.0,
                         self.host_opened_at + self.sim.args.grace / 1000.0)
        if self.answer_queue or self.split_timer or self.held_timer:
            quiet_from = max(quiet_from, now + self.sim.args.gap / 1000.0)
        if now < quiet_from:
            self.report_timer = self.sim.timers.at(quiet_from, self.report_tick)
            return
        if self.holders > 0 and self.host_queue() == 0:
            self.send_report(self.temperature_report())
        self.report_timer = self.sim.timers.at(now + period, self.report_tick)

    def start_flood(self):
        self.flood_sent_at = time.monotonic()
        self.flood_timer = self.sim.timers.at(self.flood_sent_at + 0.01, self.flood_tick)

    def flood_tick(self):
        """Whole reports, as many as the line carries since the last tick."""
        now = time.monotonic()
        budget = (now - self.flood_sent_at) * LINE_BYTES_PER_SECOND
        burst = bytearray()
        while self.flood and not self.silent and self.alive:
            report = self.temperature_report()
            if len(burst) + len(report) > budget:
                break
            burst += report
        if burst:
            self.write(bytes(burst))
            self.flood_sent_at += len(burst) / LINE_BYTES_PER_SECOND
        self.flood_timer = self.sim.timers.at(now + 0.01, self.flood_tick) if self.flood else None

    def set_flood(self, on):
        self.flood = on
        if on and self.flood_timer is None and self.alive:
            self.start_flood()
        elif not on:
            Timers.cancel(self.flood_timer)
            self.flood_timer = None

    def state(self):
        return ("mode=%s channel=%d period=%g correction=%d temperature=%.2f holders=%d "
                "alive=%d reports=%d silent=%d nak=%d flood=%d" % (
                    self.mode, self.channel, self.period, self.correction, self.temperature(),
                    self.holders, self.alive, self.reports_on, self.silent, self.nak, self.flood))
