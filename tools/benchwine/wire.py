#!/usr/bin/env python3
"""The wire for the start-up and click benchmarks: pty-backed COM ports of a
Wine prefix whose every byte from the host is logged with the host's
real-time clock in nanoseconds (bash's $EPOCHREALTIME, Wine's
GetSystemTimePreciseAsFileTime), read as soon as it arrives.

The module simulator (tools/module-sim.py) logs in milliseconds, too coarse
for a click that costs about one; this one plays only as much of the module
as the benchmarks need: "A" is answered with "&" at once (so the scan finds
it), "B" with its two argument bytes with "Y".

Usage: wire.py --prefix WINEPREFIX --log FILE --ready FILE COM1 [COM2 ...]
Log lines: "NS PORT rx HEX" and "NS PORT tx HEX". FILE given to --ready is
written once every port exists. Ends on SIGTERM or SIGINT and removes its
links.
"""

import argparse
import os
import select
import signal
import sys
import time
import tty


class Port:
    def __init__(self, dosdevices, name):
        self.name = name
        self.master, self.slave = os.openpty()  # the slave stays open here: no EIO on the master
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.link = os.path.join(dosdevices, name.lower())
        if os.path.lexists(self.link):
            os.remove(self.link)
        os.symlink(os.ttyname(self.slave), self.link)
        self.pending = b""  # command letter and the arguments still to come

    def close(self):
        if os.path.lexists(self.link):
            os.remove(self.link)
        os.close(self.master)
        os.close(self.slave)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("ports", nargs="+")
    args = parser.parse_args()

    dosdevices = os.path.join(args.prefix, "dosdevices")
    ports = [Port(dosdevices, name) for name in args.ports]
    by_fd = {port.master: port for port in ports}
    log = open(args.log, "w", buffering=1)

    def stop(*_):
        for port in ports:
            port.close()
        log.close()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    with open(args.ready, "w") as ready:
        ready.write("ready\n")

    while True:
        readable, _, _ = select.select(list(by_fd), [], [])
        for fd in readable:
            at = time.time_ns()
            port = by_fd[fd]
            try:
                data = os.read(fd, 4096)
            except (BlockingIOError, OSError):
                continue
            if not data:
                continue
            log.write("%d %s rx %s\n" % (at, port.name, data.hex()))
            answer = b""
            for byte in data:
                if not port.pending:
                    if byte == ord("A"):
                        answer += b"&"
                    elif byte == ord("B"):
                        port.pending = b"B"
                else:
                    port.pending += bytes([byte])
                    if len(port.pending) == 3:
                        answer += b"Y"
                        port.pending = b""
            if answer:
                os.write(fd, answer)
                log.write("%d %s tx %s\n" % (time.time_ns(), port.name, answer.hex()))


if __name__ == "__main__":
    main()
