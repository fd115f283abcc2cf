"""The simulator's ports, control server and single-threaded select loop."""

import os
import random
import select
import socket
import time

from modulesim.control import Connection, Control, Deferred
from modulesim.eventlog import Log
from modulesim.hostwatch import HostWatch
from modulesim.module import ModulePort
from modulesim.priority import answer_promptly
from modulesim.timers import Timers
from ptycom import links

# Deferred control replies are checked at least this often.
DEFERRED_POLL = 0.01


class Simulator:
    def __init__(self, args):
        self.args = args
        self.start = time.monotonic()
        self.rng = random.Random(args.seed)
        self.log = Log(args.log or ["-"], self.start)
        self.timers = Timers()
        self.host_watch = HostWatch()
        # Where each port's slave is linked: as a COM port of the Wine prefix
        # and/or under its own name in a folder of device paths.
        self.dosdevices = links.dosdevices(args.prefix) if args.prefix else None
        self.links_folder = args.links
        self.ports = {}
        self.control = Control(self)
        self.connections = []
        self.running = True
        self.listener = None
        self.wake_read, self.wake_write = os.pipe()

    def link_paths(self, name):
        paths = []
        if self.dosdevices:
            paths.append(links.dosdevices_link(self.dosdevices, name))
        if self.links_folder:
            paths.append(os.path.join(self.links_folder, name))
        return paths

    def setup(self):
        if self.links_folder:
            os.makedirs(self.links_folder, exist_ok=True)
        for name, role in self.args.port:
            try:
                self.ports[name.upper()] = ModulePort(self, name, role)
            except OSError as error:
                raise SystemExit("module-sim: port %s: %s" % (name, error))
        self.listener = socket.create_server(("127.0.0.1", self.args.control_port))
        self.listener.setblocking(False)
        for request in self.args.do:
            words = request.split()
            if words and words[0].startswith("@"):
                later = words[1:]
                self.timers.at(self.start + float(words[0][1:]),
                               lambda later=later: self.run_request(later))
            else:
                self.run_request(words, strict=True)
        if self.args.control_file:
            partial = self.args.control_file + ".part"
            with open(partial, "w") as out:
                out.write("%d\n" % self.listener.getsockname()[1])
            os.replace(partial, self.args.control_file)
        self.log.event("-", "scheduling", answer_promptly())
        self.log.event("-", "ready", "control=%d" % self.listener.getsockname()[1])

    def run_request(self, words, strict=False):
        """A request from the command line: its reply goes to the log."""
        try:
            result = self.control.handle(words)
        except Exception as error:
            if strict:
                raise SystemExit("module-sim: %s: %s" % (" ".join(words), error))
            self.log.event("-", "error", "%s: %s" % (" ".join(words), error))
            return
        if isinstance(result, Deferred):
            self.connections.append(Connection(None, waiting=result))

    def serve(self, conn):
        while conn.waiting is None and conn.lines:
            line = conn.lines.popleft()
            try:
                result = self.control.handle(line.decode("ascii", "replace").split())
            except Exception as error:  # a bad request must not end the simulator
                conn.reply("error %s" % (error or type(error).__name__))
                continue
            if isinstance(result, Deferred):
                conn.waiting = result
                self.settle(conn)
            else:
                conn.reply("ok " + result)

    def settle(self, conn):
        deferred = conn.waiting
        if deferred is None:
            return
        try:
            result = deferred.check()
            if result is None and time.monotonic() >= deferred.deadline:
                result = deferred.expire()
        except Exception as error:
            conn.waiting = None
            conn.reply("error %s" % error)
            return
        if result is not None:
            conn.waiting = None
            conn.reply("ok " + result)

    def accept(self):
        try:
            sock, _ = self.listener.accept()
        except BlockingIOError:
            return
        sock.settimeout(2.0)  # replies are small; a client that never reads cannot hold us
        self.connections.append(Connection(sock))

    def receive(self, conn):
        try:
            data = conn.sock.recv(4096)
        except OSError:
            data = b""
        if not data:
            conn.sock.close()
            conn.sock = None
            if conn.waiting is None:  # else what it waits for still happens
                self.connections.remove(conn)
            return
        conn.inbuf += data
        *lines, conn.inbuf = conn.inbuf.split(b"\n")
        conn.lines.extend(lines)
        self.serve(conn)

    def loop(self):
        while self.running:
            readers = [self.wake_read, self.listener]
            readers += [c.sock for c in self.connections if c.sock is not None]
            readers += [p.master for p in self.ports.values() if p.alive]
            if self.host_watch.fd is not None:
                readers.append(self.host_watch.fd)
            timeout = 1.0
            next_time = self.timers.next_time()
            if next_time is not None:
                timeout = min(timeout, max(0.0, next_time - time.monotonic()))
            if any(c.waiting for c in self.connections):
                timeout = min(timeout, DEFERRED_POLL)
            ready = set(select.select(readers, [], [], timeout)[0])
            if self.wake_read in ready:
                os.read(self.wake_read, 64)
            # Host opens first: a command cannot come before the open it follows.
            if self.host_watch.fd in ready:
                self.host_watch.dispatch()
            for port in list(self.ports.values()):
                if port.alive and port.master in ready:
                    port.readable()
            if self.listener in ready:
                self.accept()
            for conn in list(self.connections):
                if conn.sock is not None and conn.sock in ready:
                    self.receive(conn)
            self.timers.run_due()
            for conn in list(self.connections):
                if conn.waiting is not None:
                    self.settle(conn)
                    if conn.sock is None and conn.waiting is None:
                        self.connections.remove(conn)
                    elif conn.waiting is None:
                        self.serve(conn)

    def stop(self):
        for port in self.ports.values():
            port.close_device()
        for conn in self.connections:
            if conn.sock is not None:
                conn.sock.close()
        if self.listener is not None:
            self.listener.close()
        if self.args.control_file and os.path.exists(self.args.control_file):
            os.unlink(self.args.control_file)
        self.log.close()
