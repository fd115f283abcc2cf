"""The control requests, one line each, and their replies."""

import collections
import time

# A vanishing device waits this long for the host to take what it was sent.
VANISH_WAIT = 1.0


def on_off(word):
    if word not in ("on", "off"):
        raise ValueError("expected on or off, got %r" % word)
    return word == "on"


class Deferred:
    """A control reply that waits for something: check() gives the reply or
    None; at the deadline, expire() gives it."""

    def __init__(self, check, timeout, expire=None):
        self.check = check
        self.deadline = time.monotonic() + timeout
        self.expire = expire or check


class Connection:
    """One control client: its requests in order, at most one waiting."""

    def __init__(self, sock, waiting=None):
        self.sock = sock  # None: a request from the command line
        self.inbuf = b""
        self.lines = collections.deque()
        self.waiting = waiting

    def reply(self, text):
        if self.sock is None:
            return
        try:
            self.sock.sendall((text.rstrip() + "\n").encode("ascii", "replace"))
        except OSError:
            pass


class Control:
    """The control requests, as tools/module-sim.py lists them."""

    def __init__(self, sim):
        self.sim = sim

    def port(self, name):
        port = self.sim.ports.get(name.upper())
        if port is None:
            raise ValueError("unknown port %s" % name)
        return port

    def live_port(self, name):
        port = self.port(name)
        if not port.alive:
            raise RuntimeError("%s has vanished" % port.name)
        return port

    def handle(self, words):
        if not words:
            raise ValueError("empty request")
        verb, args = words[0], words[1:]
        method = getattr(self, "do_" + verb.replace("-", "_"), None)
        if method is None:
            raise ValueError("unknown request %s" % verb)
        return method(*args)

    def do_send(self, name, *hex_words):
        self.live_port(name).write(bytes.fromhex("".join(hex_words)))
        return ""

    def do_garbage(self, name, count):
        port = self.live_port(name)
        port.write(bytes(self.sim.rng.randrange(256) for _ in range(int(count))))
        return ""

    def do_nak(self, name, word):
        self.port(name).nak = on_off(word)
        return ""

    def do_silent(self, name, word):
        self.port(name).silent = on_off(word)
        return ""

    def do_delay(self, name, letter, ms):
        port = self.port(name)
        if ms == "off":
            port.delays.pop(letter.upper(), None)
        else:
            port.delays[letter.upper()] = float(ms)
        return ""

    def do_answer(self, name, letter, *hex_words):
        port = self.port(name)
        if hex_words == ("off",):
            port.answers.pop(letter.upper(), None)
        else:
            port.answers[letter.upper()] = bytes.fromhex("".join(hex_words))
        return ""

    def do_split_report(self, name, ms):
        self.port(name).split_ms = float(ms)
        return ""

    def do_adapter(self, name, ms):
        self.port(name).latency_ms = 0 if ms == "off" else float(ms)
        return ""

    def do_zero_report(self, name, where):
        named = {"off": None, "on": 4}
        self.port(name).zero_at = named[where] if where in named else int(where)
        return ""

    def do_long_report(self, name, length):
        self.port(name).long_length = 0 if length == "off" else int(length)
        return ""

    def do_flood(self, name, word):
        self.port(name).set_flood(on_off(word))
        return ""

    def do_reports(self, name, word):
        self.port(name).reports_on = on_off(word)
        return ""

    def do_period(self, name, seconds):
        port = self.port(name)
        port.period = float(seconds)
        port.reschedule_reports()
        return ""

    def do_vanish(self, name, *how):
        port = self.live_port(name)

        def gone():
            if port.alive:
                port.close_device()
                self.sim.log.event(port.name, "vanish")
            return ""
        if how == ("now",):
            return gone()
        return Deferred(lambda: gone() if port.undelivered() == 0 else None, VANISH_WAIT, gone)

    def do_restart(self, name):
        port = self.port(name)
        if port.alive:
            port.set_mode("programming")
        else:
            port.open_device()
        self.sim.log.event(port.name, "restart")
        return ""

    def do_state(self, name):
        return self.port(name).state()

    def do_rx(self, name):
        return self.port(name).received.hex()

    def do_take(self, name, count, ms):
        port = self.port(name)

        def taken():
            data = port.received[port.taken:]
            port.taken = len(port.received)
            return data.hex()
        return Deferred(lambda: taken() if len(port.received) - port.taken >= int(count) else None,
                        float(ms) / 1000.0, taken)

    def do_log(self):
        return " | ".join(self.sim.log.recent)

    def do_ports(self):
        return " ".join("%s=%s" % (p.name, p.target if p.alive else "-")
                        for p in self.sim.ports.values())

    def do_quit(self):
        self.sim.running = False
        return ""
