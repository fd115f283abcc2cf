"""A NOTIFY_SOCKET of the test's own: the Unix datagram socket that systemd
gives a Type=notify service, read the way systemd reads it (one datagram a
message, newline-separated VARIABLE=value lines). Each message carries the
kernel's time stamp of its sending (SO_TIMESTAMP, time.time()'s clock), so
that when the test reads it does not change when it was sent."""

import os
import select
import shutil
import socket
import struct
import tempfile
import time

SO_TIMESTAMP = getattr(socket, "SO_TIMESTAMP", 29)  # Linux; SCM_TIMESTAMP is the same number
TIMEVAL = struct.Struct("@ll")


class NotifySocket:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="sensorctl-notify-")
        self.path = os.path.join(self.folder, "notify")
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMP, 1)
        self.socket.bind(self.path)
        self.messages = []  # (seconds since the epoch at sending, [lines])

    def receive(self):
        data, ancillary, _, _ = self.socket.recvmsg(65536, socket.CMSG_SPACE(TIMEVAL.size))
        sent = None
        for level, kind, value in ancillary:
            if level == socket.SOL_SOCKET and kind == SO_TIMESTAMP:
                seconds, microseconds = TIMEVAL.unpack(value[:TIMEVAL.size])
                sent = seconds + microseconds / 1e6
        assert sent is not None, "no time stamp on the message"
        lines = [line for line in data.decode("utf-8").split("\n") if line]
        self.messages.append((sent, lines))
        return lines

    def collect(self, seconds, until=None):
        """Messages that arrive within `seconds`, or until one for which
        until(lines) holds; returns those that arrived meanwhile."""
        first = len(self.messages)
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.socket], [], [], left)[0]:
                break
            lines = self.receive()
            if until is not None and until(lines):
                break
        return self.messages[first:]

    def close(self):
        self.socket.close()
        shutil.rmtree(self.folder, True)


def with_line(messages, prefix):
    """(time sent, line) of every line starting with prefix."""
    return [(t, line) for t, lines in messages for line in lines if line.startswith(prefix)]
