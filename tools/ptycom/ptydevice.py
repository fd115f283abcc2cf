"""One pty: the slave is the host's serial port, the master is the device."""

import os
import tty


class PtyDevice:
    """A raw pty whose slave we keep open ourselves.

    Raw, so that every byte passes unchanged and counts as waiting input at
    once (a fresh pty is canonical: it holds input back until a line end and
    echoes it). Our own slave fd stays open: without it reading the master
    fails with EIO whenever the host has the port closed, and a host whose
    device vanished sees a hung-up line rather than a pty nobody holds."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        try:
            tty.setraw(self.slave)
            os.set_blocking(self.master, False)
            self.target = os.ttyname(self.slave)
        except BaseException:
            self.close()
            raise

    def close_master(self):
        """The device is gone; the slave (and so the host's handle) stays."""
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def close(self):
        self.close_master()
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None
