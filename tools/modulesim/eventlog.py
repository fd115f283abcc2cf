"""The simulator's log: one machine-readable line per event."""

import collections
import sys
import time


class Log:
    """Event lines to files and/or stdout, and the latest ones in memory."""

    def __init__(self, paths, start):
        self.start = start
        self.recent = collections.deque(maxlen=10000)
        self.outputs = []
        for path in paths:
            self.outputs.append(sys.stdout if path == "-" else open(path, "w", buffering=1))

    def event(self, port, kind, detail="", at=None):
        """at: the monotonic instant the module acted on, when it counts a
        time from it; a stamp taken later would put the event after it."""
        if at is None:
            at = time.monotonic()
        line = "%.3f %s %s" % (at - self.start, port, kind)
        if detail != "":
            line += " " + str(detail)
        self.recent.append(line)
        for out in self.outputs:
            out.write(line + "\n")
            out.flush()

    def close(self):
        for out in self.outputs:
            if out is not sys.stdout:
                out.close()
