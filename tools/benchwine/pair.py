#!/usr/bin/env python3
"""Two configurators side by side under Wine, one flooded with reports at the
line's full rate and one quiet, clicked at the same moments with real X
clicks; for tools/bench-flood-pair.sh, which boots the two prefixes and
displays first.

Each window has its own Wine prefix, X display and pty module (COM1). The
module here answers what the clicks need ("A" with "&", "B" and its two
bytes with "Y", "D" with a data report, "C" with its byte, "E" and "R" with
"Y") and, while the flood is on, sends temperature reports back to back at
115,200 baud 8N2 (10,473 bytes a second). What the pty does not take (the
host's queue full) is dropped and counted, as a module's own buffer would
drop it; every byte the host writes is stamped in ns as it arrives.

One XTest injector per display (libXtst through ctypes), kept open for the
whole run: the pointer goes to a button half a second before its click, the
click is a press and a release sent at once, stamped just before. The click
goes to both displays at the same moment, alternating between SendButton
("B" on the wire) and ReadButton ("D"); between clicks the pointer rests on
the button, whose themed hover timer wakes each window's loop alike.

Phases: BEFORE seconds without flood, FLOOD seconds with the flood on the
flooded window's module, AFTER seconds without. Every 5 s each program's
CPU time (/proc schedstat) and VmRSS. At the end each program is closed
with WM_CLOSE and its exit code kept.

Usage: pair.py --exe EXE --stamp STAMP_EXE --out DIR --window quiet:PREFIX:DISPLAY
               --window flooded:PREFIX:DISPLAY [--before S] [--flood S] [--after S]
               [--click-every S] [--shot FILE]
Writes DIR/pair-raw.txt (one event a line) and prints a summary table;
pair.py --analyse DIR/pair-raw.txt prints the table again.
"""

import argparse
import ctypes
import fcntl
import os
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import threading
import time

# tools/ptycom, beside this folder; no bytecode files left in the work tree.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.dont_write_bytecode = True
from ptycom import links  # noqa: E402
from ptycom.ptydevice import PtyDevice  # noqa: E402

LINE_BYTES_PER_SECOND = 115200 / 11
CONF_CLASS = "Configurator24L01Window"
ARGUMENTS = {ord("A"): 0, ord("B"): 2, ord("C"): 1, ord("D"): 0, ord("E"): 0, ord("R"): 0}


class Module:
    """One pty: the slave is the window's COM1, we are the module behind it."""

    def __init__(self, prefix):
        self.device = PtyDevice()
        self.master, self.slave = self.device.master, self.device.slave
        self.link = links.dosdevices_link(os.path.join(prefix, "dosdevices"), "COM1")
        links.make(self.link, self.device.target, replace=True)
        self.pending = b""
        self.flood = False
        self.flood_sent_at = 0.0
        self.sent = 0      # bytes the pty took
        self.dropped = 0   # bytes it refused: the host's queue was full
        self.flood_sent = 0
        self.rx = []       # (ns, byte)
        self.linked = False
        self.reading = 0

    def queued(self):
        """Bytes sent that the host has not read yet."""
        raw = fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0")
        return struct.unpack("i", raw)[0]

    def write(self, data):
        try:
            written = os.write(self.master, data)
        except (BlockingIOError, OSError):
            written = 0
        self.sent += written
        self.dropped += len(data) - written
        return written

    def report(self):
        self.reading = (self.reading + 1) % 200
        return ("T%+6.2f C" % (21.0 + (self.reading - 100) / 100.0)).encode("ascii")

    def flood_tick(self, now):
        budget = (now - self.flood_sent_at) * LINE_BYTES_PER_SECOND
        burst = bytearray()
        while True:
            r = self.report()
            if len(burst) + len(r) > budget:
                break
            burst += r
        if burst:
            self.write(bytes(burst))
            self.flood_sent += len(burst)
            self.flood_sent_at += len(burst) / LINE_BYTES_PER_SECOND

    def readable(self):
        at = time.time_ns()
        try:
            data = os.read(self.master, 4096)
        except (BlockingIOError, OSError):
            return
        answer = b""
        for byte in data:
            self.rx.append((at, byte))
            if not self.pending:
                if byte not in ARGUMENTS:
                    continue
                self.pending = bytes([byte])
            else:
                self.pending += bytes([byte])
            if len(self.pending) == 1 + ARGUMENTS[self.pending[0]]:
                letter, self.pending = chr(self.pending[0]), b""
                if letter == "A":
                    answer += b"&"
                    self.linked = True
                elif letter == "D":
                    answer += b"D1 10 +20.99 C"
                else:
                    answer += b"Y"
        if answer:
            self.write(answer)

    def close(self):
        # The pty itself stays open until the run ends: the thread that
        # reads and writes every module goes on while the other window closes.
        links.remove(self.link, self.device.target)


class Injector:
    """One XTest connection to a display, open for the whole run."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise SystemExit("pair: cannot open display %s" % display)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x11.XFlush(self.display)

    def click(self):
        at = time.time_ns()
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XFlush(self.display)
        return at


class Window:
    def __init__(self, given, exe, stamp):
        self.name, self.prefix, self.display = given.split(":", 2)
        self.display = self.display if self.display.startswith(":") else ":" + self.display
        self.env = dict(os.environ, WINEPREFIX=self.prefix, DISPLAY=self.display, WINEARCH="win32",
                        WINEDEBUG="-all", LC_ALL="ru_RU.CP1251")
        self.exe, self.stamp = exe, stamp
        self.module = Module(self.prefix)
        self.injector = Injector(self.display)
        self.process = None
        self.buttons = {}

    def start(self):
        self.process = subprocess.Popen(["wine", self.exe], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stamp_commands(self, lines, timeout=60):
        done = subprocess.run(["wine", self.stamp], env=self.env, input="\n".join(lines + ["quit"]) + "\n",
                              capture_output=True, text=True, timeout=timeout)
        return [line.strip() for line in done.stdout.splitlines() if line.strip()]

    def find_buttons(self):
        answers = self.stamp_commands(["shown %s 20000" % CONF_CLASS,
                                       "centre %s SendButton" % CONF_CLASS,
                                       "centre %s ReadButton" % CONF_CLASS])
        centres = [a.split()[1:] for a in answers if a.startswith("centre")]
        if len(centres) != 2:
            raise SystemExit("pair: no buttons in the %s window: %s" % (self.name, answers))
        self.buttons = {"send": tuple(map(int, centres[0])), "read": tuple(map(int, centres[1]))}

    def cpu_ns(self):
        total = 0
        try:
            for task in os.listdir("/proc/%d/task" % self.process.pid):
                with open("/proc/%d/task/%s/schedstat" % (self.process.pid, task)) as f:
                    total += int(f.read().split()[0])
        except OSError:
            return None
        return total

    def rss_kb(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            return None
        return None

    def close(self):
        if self.process.poll() is None:
            self.stamp_commands(["close %s 10000" % CONF_CLASS])
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.module.close()
        return self.process.returncode


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--stamp", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--window", action="append", required=True)
    parser.add_argument("--before", type=float, default=30)
    parser.add_argument("--flood", type=float, default=600)
    parser.add_argument("--after", type=float, default=30)
    parser.add_argument("--click-every", type=float, default=3)
    parser.add_argument("--shot")
    parser.add_argument("--label", default="")
    args = parser.parse_args()

    windows = [Window(given, args.exe, args.stamp) for given in args.window]
    by_name = {w.name: w for w in windows}
    quiet, flooded = by_name["quiet"], by_name["flooded"]
    raw = open(os.path.join(args.out, "pair-raw.txt"), "w", buffering=1)
    lock = threading.Lock()
    running = True

    def serve():
        by_fd = {w.module.master: w.module for w in windows}
        while running:
            readable, _, _ = select.select(list(by_fd), [], [], 0.01)
            now = time.monotonic()
            with lock:
                for fd in readable:
                    by_fd[fd].readable()
                for w in windows:
                    if w.module.flood:
                        w.module.flood_tick(now)

    server = threading.Thread(target=serve, daemon=True)
    server.start()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))

    try:
        for w in windows:
            w.start()
        deadline = time.monotonic() + 60
        while not all(w.module.linked for w in windows):
            if time.monotonic() > deadline:
                raise SystemExit("pair: the windows did not find their modules")
            time.sleep(0.05)
        for w in windows:
            w.find_buttons()
        time.sleep(1)

        t0 = time.monotonic()
        phases = [("before", args.before), ("flood", args.flood), ("after", args.after)]
        ends, at = [], 0.0
        for phase, span in phases:
            at += span
            ends.append((phase, at))
        next_click, next_sample, which, shot_taken = 1.0, 0.0, 0, not args.shot
        phase_index = 0
        while True:
            t = time.monotonic() - t0
            phase = ends[phase_index][0]
            if t >= ends[phase_index][1]:
                phase_index += 1
                if phase_index == len(ends):
                    break
                phase = ends[phase_index][0]
                with lock:
                    flooded.module.flood = phase == "flood"
                    flooded.module.flood_sent_at = time.monotonic()
                raw.write("phase %s %.1f\n" % (phase, t))
            if t >= next_sample:
                for w in windows:
                    cpu, rss = w.cpu_ns(), w.rss_kb()
                    raw.write("sample %s %.1f %s %s %s\n" % (phase, t, w.name, cpu, rss))
                next_sample += 5.0
            if not shot_taken and phase == "flood" and t >= args.before + args.flood / 2:
                subprocess.run(["import", "-display", flooded.display, "-window", "root", "-crop",
                                "320x260+0+0", "+repage", args.shot], check=False)
                shot_taken = True
            if t >= next_click - 0.5:
                button = "send" if which % 2 == 0 else "read"
                for w in windows:
                    w.injector.move(*w.buttons[button])
                time.sleep(max(0.0, next_click - (time.monotonic() - t0)))
                button_at = []
                for w in windows:
                    button_at.append((w, w.injector.click()))
                for w, ns in button_at:
                    raw.write("click %s %s %s %d\n" % (phase, w.name, button, ns))
                which += 1
                next_click += args.click_every
                continue
            time.sleep(0.02)
        time.sleep(2)
        with lock:
            queued = {w.name: w.module.queued() for w in windows}
        codes = {w.name: w.close() for w in windows}
    finally:
        running = False
        for w in windows:
            if w.process and w.process.poll() is None:
                w.process.kill()
            w.module.close()

    for w in windows:
        for ns, byte in w.module.rx:
            if byte in (ord("B"), ord("D")):
                raw.write("rx %s %s %d\n" % (w.name, chr(byte), ns))
    m, q = flooded.module, quiet.module
    raw.write("bytes flooded sent %d dropped %d queued %d flood_sent %d\n" % (
        m.sent, m.dropped, queued["flooded"], m.flood_sent))
    raw.write("bytes quiet sent %d dropped %d queued %d flood_sent %d\n" % (
        q.sent, q.dropped, queued["quiet"], q.flood_sent))
    raw.write("exit %s %s\n" % (codes["flooded"], codes["quiet"]))
    raw.write("setup %s %.1f %.1f %.1f %.1f\n" % (args.label.replace(" ", "_") or "-", args.before, args.flood,
                                               args.after, args.click_every))
    raw.close()
    analyse(os.path.join(args.out, "pair-raw.txt"))


def analyse(path):
    """The table, from the raw lines alone."""
    clicks, rx, samples, totals, codes, setup = [], {}, [], {}, None, None
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "click":
                clicks.append((int(w[4]), w[1], w[2], w[3]))  # ns, phase, window, button
            elif w[0] == "rx":
                rx.setdefault(w[1], []).append((int(w[3]), w[2]))
            elif w[0] == "sample":
                samples.append((w[1], float(w[2]), w[3], None if w[4] == "None" else int(w[4]),
                                None if w[5] == "None" else int(w[5])))
            elif w[0] == "bytes":
                totals[w[1]] = {w[k]: int(w[k + 1]) for k in range(2, len(w) - 1, 2)}
            elif w[0] == "exit":
                codes = {"flooded": w[1], "quiet": w[2]}
            elif w[0] == "setup":
                setup = w[1:]
    clicks.sort()
    letter = {"send": "B", "read": "D"}
    # The window takes its input in order, so its command bytes come in the
    # order of its clicks: a byte is its click's when the letters agree; a
    # click whose letter does not come next never reached the wire.
    lat, lost = {}, {}
    for name in ("flooded", "quiet"):
        own = [c for c in clicks if c[2] == name]
        got = sorted(rx.get(name, []))
        j = 0
        for ns, phase, _, button in own:
            while j < len(got) and got[j][0] < ns:
                j += 1
            if j < len(got) and got[j][1] == letter[button]:
                lat.setdefault((name, phase, button), []).append(got[j][0] - ns)
                j += 1
            else:
                lost[(name, phase, button)] = lost.get((name, phase, button), 0) + 1

    def ms(v):
        return "%.2f" % (v / 1e6)

    if setup:
        print("\n%s side by side: before %s s, flood %s s, after %s s, a click every %s s\n" % (
            setup[0].replace("_", " "), setup[1], setup[2], setup[3], setup[4]))
    print("| figure | flooded | quiet | flooded / quiet |")
    print("|---|---|---|---|")
    for phase in ("before", "flood", "after"):
        for button, text in (("send", "ОТПРАВИТЬ"), ("read", "СЧИТАТЬ")):
            f = lat.get(("flooded", phase, button), [])
            q = lat.get(("quiet", phase, button), [])
            if not f or not q:
                continue
            fm, qm = statistics.median(f), statistics.median(q)
            print("| %s: %s, click to wire, median of %d / %d | %s ms | %s ms | %.2f |" % (
                phase, text, len(f), len(q), ms(fm), ms(qm), fm / qm))
            print("| %s: %s, click to wire, slowest | %s ms | %s ms | %.1f |" % (
                phase, text, ms(max(f)), ms(max(q)), max(f) / max(q)))
            over = sum(1 for v in f if v > 250e6)
            print("| %s: %s, clicks over 250 ms / never on the wire | %d / %d | %d / %d | |" % (
                phase, text, over, lost.get(("flooded", phase, button), 0),
                sum(1 for v in q if v > 250e6), lost.get(("quiet", phase, button), 0)))
    cpu = {}
    for name in ("flooded", "quiet"):
        own = [s for s in samples if s[2] == name and s[0] == "flood" and s[3] is not None]
        cpu[name] = ((own[-1][3] - own[0][3]) / ((own[-1][1] - own[0][1]) * 1e9) * 100
                     if len(own) > 1 else float("nan"))
    print("| flood: program CPU, %% of one core | %.1f %% | %.1f %% | %.1f |" % (
        cpu["flooded"], cpu["quiet"], cpu["flooded"] / cpu["quiet"] if cpu["quiet"] else float("nan")))
    rss = {}
    for name in ("flooded", "quiet"):
        own = [s[4] for s in samples if s[2] == name and s[4]]
        rss[name] = (own[0] / 1024, max(own) / 1024, own[-1] / 1024) if own else (0, 0, 0)
    print("| VmRSS at the start / highest 5-s sample / at the end | %.0f / %.0f / %.0f MB | %.0f / %.0f / %.0f MB | |" % (
        rss["flooded"] + rss["quiet"]))
    f, q = totals.get("flooded", {}), totals.get("quiet", {})
    if f:
        print("| flood: bytes the module sent / dropped (the host's queue full) | %d / %d (%.2f %%) | - / %d | |" % (
            f["flood_sent"], f["dropped"], 100.0 * f["dropped"] / max(1, f["dropped"] + f["sent"]),
            q.get("dropped", 0)))
        print("| bytes that reached the port / read by the window / unread at the end | %d / %d / %d | %d / %d / %d | |" % (
            f["sent"], f["sent"] - f["queued"], f["queued"], q["sent"], q["sent"] - q["queued"], q["queued"]))
    if codes:
        print("| exit code after WM_CLOSE | %s | %s | |" % (codes["flooded"], codes["quiet"]))



if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--analyse":
        analyse(sys.argv[2])
    else:
        main()
