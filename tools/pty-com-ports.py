#!/usr/bin/env python3
"""Runs a command (a Wine test program) with pty-backed COM ports.

Under Wine a COM port is a symlink $WINEPREFIX/dosdevices/comN to a tty. This
helper makes such ports from ptys on request and plays the device on the
master side: it sends bytes to the program, reports what the program wrote and
the line settings it applied, and can make the device vanish.

The command finds the helper on 127.0.0.1 at the TCP port named by
PTY_COM_PORTS_CONTROL. One request per line, one reply per line, either
"ok ..." or "error ...":

  create [NAME]         ok COMn    a fresh port (NAME: another dosdevices name)
  send PORT HEX         ok         the device sends these bytes
  take PORT COUNT MS    ok HEX     what the program wrote, waiting up to MS ms
                                   for COUNT bytes; taken bytes are forgotten
  line PORT             ok baud=115200 data=8 parity=none stop=2 rtscts=0 ...
  holders PORT          ok N       open descriptors of the port outside the
                                   helper (Wine's server and programs)
  vanish PORT           ok         closes the master: the device is gone
  later MS REQUEST      ok         runs the send or vanish REQUEST MS ms from
                                   now (its reply is dropped; an error goes to
                                   stderr), while the program waits

A port lives as long as the connection that created it. The command is killed
after --timeout seconds, and every link the helper made is removed when it
ends, however it ends short of SIGKILL.

Usage: pty-com-ports.py [--timeout SECONDS] -- COMMAND [ARGS...]
"""

import argparse
import fcntl
import glob
import os
import select
import signal
import socketserver
import struct
import subprocess
import sys
import termios
import threading
import time

# The package beside this file; no bytecode files left in the work tree.
sys.dont_write_bytecode = True
from ptycom import links
from ptycom.ptydevice import PtyDevice

# COM1 to COM20 belong to the module discovery; ports made here start above.
FIRST_NUMBER = 40
LAST_NUMBER = 255

# struct termios2 and TCGETS2 (_IOR('T', 0x2A, struct termios2)) of Linux on
# x86 and arm: the numeric line speed, whatever way the program set it.
TERMIOS2 = struct.Struct("4I B 19B 2I")
TCGETS2 = 0x80000000 | (TERMIOS2.size << 16) | (ord("T") << 8) | 0x2A
CMSPAR = 0o10000000000


class PtyPort(PtyDevice):
    """One pty whose slave is a COM port of the prefix; we are the device."""

    def __init__(self, dosdevices, name=None):
        self.link = None
        super().__init__()
        try:
            # Names already taken are skipped, so concurrent helpers in one
            # prefix never share a port.
            names = [name] if name else ["COM%d" % n for n in range(FIRST_NUMBER, LAST_NUMBER + 1)]
            self.name, self.link = links.make_first_free(dosdevices, names, self.target)
        except BaseException:
            self.close()
            raise
        self.received = bytearray()

    def send(self, data, timeout=2.0):
        deadline = time.monotonic() + timeout
        while data:
            if not select.select([], [self.master], [], max(0, deadline - time.monotonic()))[1]:
                raise RuntimeError("the port takes no more input")
            data = data[os.write(self.master, data):]

    def take(self, count, timeout):
        deadline = time.monotonic() + timeout
        while True:
            self._drain()
            left = deadline - time.monotonic()
            if len(self.received) >= count or left <= 0:
                break
            select.select([self.master], [], [], left)
        taken, self.received = bytes(self.received), bytearray()
        return taken

    def _drain(self):
        try:
            while True:
                chunk = os.read(self.master, 4096)
                if not chunk:
                    return
                self.received += chunk
        except BlockingIOError:
            pass

    def line(self):
        raw = fcntl.ioctl(self.slave, TCGETS2, bytes(TERMIOS2.size))
        fields = TERMIOS2.unpack(raw)
        iflag, cflag, ospeed = fields[0], fields[2], fields[-1]
        data = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}[cflag & termios.CSIZE]
        if not cflag & termios.PARENB:
            parity = "none"
        elif cflag & CMSPAR:
            parity = "mark" if cflag & termios.PARODD else "space"
        else:
            parity = "odd" if cflag & termios.PARODD else "even"
        flags = {
            "rtscts": cflag & termios.CRTSCTS,
            "ixon": iflag & termios.IXON,
            "ixoff": iflag & termios.IXOFF,
            "inpck": iflag & termios.INPCK,
        }
        return "baud=%d data=%d parity=%s stop=%d " % (
            ospeed, data, parity, 2 if cflag & termios.CSTOPB else 1
        ) + " ".join("%s=%d" % (k, 1 if v else 0) for k, v in flags.items())

    def holders(self):
        # The same path is not the same tty: a container's processes have
        # ptys of their own devpts, numbered from 0 too, whose descriptors
        # read back as /dev/pts/N as well. The device (its devpts instance
        # and its number) tells ours apart.
        ours = os.stat(self.target)
        count = 0
        for fd_dir in glob.glob("/proc/[0-9]*/fd"):
            if fd_dir == "/proc/%d/fd" % os.getpid():
                continue
            try:
                fds = os.listdir(fd_dir)
            except OSError:  # a process that ended, or one that is not ours
                continue
            for fd in fds:
                path = os.path.join(fd_dir, fd)
                try:
                    if os.readlink(path) != self.target:
                        continue
                    held = os.stat(path)
                except OSError:
                    continue
                count += (held.st_dev, held.st_rdev) == (ours.st_dev, ours.st_rdev)
        return count

    def vanish(self):
        self.close_master()

    def close(self):
        links.remove(self.link, self.target)
        self.link = None
        super().close()


class Session(socketserver.StreamRequestHandler):
    """One connection: its requests and the ports it created."""

    def setup(self):
        super().setup()
        self.ports = {}
        self.timers = []
        # One request at a time, whether it came now or was set for later.
        self.busy = threading.Lock()
        self.closing = False

    def handle(self):
        for raw in self.rfile:
            words = raw.decode("ascii", "replace").split()
            try:
                with self.busy:
                    reply = "ok " + self.answer(words)
            except Exception as error:  # a bad request must not end the helper
                reply = "error %s" % (error or type(error).__name__)
            self.wfile.write((reply.rstrip() + "\n").encode("ascii"))

    def later(self, words):
        try:
            with self.busy:
                if self.closing:
                    return
                self.answer(words)
        except Exception as error:
            print("pty-com-ports: later %s: %s" % (" ".join(words), error), file=sys.stderr)

    def answer(self, words):
        if not words:
            raise ValueError("empty request")
        verb, args = words[0], words[1:]
        if verb == "create":
            port = self.server.register(PtyPort(self.server.dosdevices, *args[:1]))
            self.ports[port.name.upper()] = port
            return port.name
        if verb == "later":
            if len(args) < 3 or args[1] not in ("send", "vanish"):
                raise ValueError("later needs MS and a send or vanish request")
            if args[2].upper() not in self.ports:
                raise ValueError("unknown port")
            timer = threading.Timer(int(args[0]) / 1000.0, self.later, args=(args[1:],))
            self.timers.append(timer)
            timer.start()
            return ""
        if verb not in ("send", "take", "line", "holders", "vanish"):
            raise ValueError("unknown request %s" % verb)
        port = self.ports.get(args[0].upper()) if args else None
        if port is None:
            raise ValueError("unknown port")
        if port.master is None and verb in ("send", "take"):
            raise RuntimeError("the device has vanished")
        if verb == "send":
            port.send(bytes.fromhex(args[1] if len(args) > 1 else ""))
            return ""
        if verb == "take":
            return port.take(int(args[1]), int(args[2]) / 1000.0).hex()
        if verb == "line":
            return port.line()
        if verb == "holders":
            return str(port.holders())
        port.vanish()
        return ""

    def finish(self):
        for timer in self.timers:
            timer.cancel()
        with self.busy:  # a request set for later that has begun ends first
            self.closing = True
        for port in self.ports.values():
            self.server.release(port)
        super().finish()


class ControlServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, dosdevices):
        super().__init__(("127.0.0.1", 0), Session)
        self.dosdevices = dosdevices
        self.lock = threading.Lock()
        self.ports = []

    def register(self, port):
        with self.lock:
            self.ports.append(port)
        return port

    def release(self, port):
        with self.lock:
            if port in self.ports:
                self.ports.remove(port)
                port.close()

    def release_all(self):
        with self.lock:
            for port in self.ports:
                port.close()
            self.ports.clear()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--timeout", type=float, default=45.0, help="seconds the command may run")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    prefix = os.environ.get("WINEPREFIX")
    dosdevices = links.dosdevices(prefix) if prefix else None
    if not command or not dosdevices:
        sys.exit("pty-com-ports: needs a command and WINEPREFIX naming a Wine prefix")

    # SIGTERM (ctest, the user) ends the command and still removes our links.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    server = ControlServer(dosdevices)
    # A short poll interval: shutdown() waits for the serving loop to notice.
    threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()
    env = dict(os.environ, PTY_COM_PORTS_CONTROL=str(server.server_address[1]))
    child = None
    try:
        child = subprocess.Popen(command, env=env)
        try:
            return child.wait(timeout=args.timeout)
        except subprocess.TimeoutExpired:
            print("pty-com-ports: %s ran longer than %g s; killed" % (command[0], args.timeout),
                  file=sys.stderr)
            return 124
    finally:
        if child is not None and child.poll() is None:
            child.kill()
            child.wait()
        server.shutdown()
        server.server_close()
        server.release_all()


if __name__ == "__main__":
    sys.exit(main())
