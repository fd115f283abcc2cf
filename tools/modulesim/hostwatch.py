"""Whether the host holds a pty slave open, from inotify events on its node."""

import ctypes
import os
import struct

IN_OPEN, IN_CLOSE_WRITE, IN_CLOSE_NOWRITE = 0x20, 0x08, 0x10
INOTIFY_EVENT = struct.Struct("iIII")


class HostWatch:
    """Tells when the host opens and closes a pty slave (inotify on the tty
    node), so the module can behave as a device behind a serial driver."""

    def __init__(self):
        self.fd = None
        self.ports = {}
        try:
            self.libc = ctypes.CDLL(None, use_errno=True)
            fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
            self.fd = fd if fd >= 0 else None
        except (OSError, AttributeError):
            self.fd = None

    def watch(self, path, port):
        """False when the host cannot be watched: then it counts as present."""
        if self.fd is None:
            return False
        wd = self.libc.inotify_add_watch(self.fd, os.fsencode(path),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)
        if wd < 0:
            return False
        self.ports[wd] = port
        return True

    def forget(self, port):
        for wd, watched in list(self.ports.items()):
            if watched is port:
                del self.ports[wd]
                self.libc.inotify_rm_watch(self.fd, wd)

    def dispatch(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return
        offset = 0
        while offset + INOTIFY_EVENT.size <= len(data):
            wd, mask, _, length = INOTIFY_EVENT.unpack_from(data, offset)
            offset += INOTIFY_EVENT.size + length
            port = self.ports.get(wd)
            if port is None:
                continue
            if mask & IN_OPEN:
                port.host_opened()
            if mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE):
                port.host_closed()
