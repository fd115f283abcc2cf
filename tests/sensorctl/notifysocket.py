"""A NOTIFY_SOCKET of the test's own: the Unix datagram socket that systemd
gives a Type=notify service, read the way systemd reads it (one datagram a
message, newline-separated VARIABLE=value lines)."""

import os
import select
import shutil
import socket
import tempfile
import time


class NotifySocket:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="sensorctl-notify-")
        self.path = os.path.join(self.folder, "notify")
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.socket.bind(self.path)
        self.messages = []  # (monotonic seconds at arrival, [lines])

    def collect(self, seconds, until=None):
        """Messages that arrive within `seconds`, or until one for which
        until(lines) holds; returns those that arrived meanwhile."""
        first = len(self.messages)
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.socket], [], [], left)[0]:
                break
            lines = self.socket.recv(65536).decode("utf-8").split("\n")
            self.messages.append((time.monotonic(), [line for line in lines if line]))
            if until is not None and until(self.messages[-1][1]):
                break
        return self.messages[first:]

    def close(self):
        self.socket.close()
        shutil.rmtree(self.folder, True)


def with_line(messages, prefix):
    """(time, line) of every line starting with prefix."""
    return [(t, line) for t, lines in messages for line in lines if line.startswith(prefix)]
