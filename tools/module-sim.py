#!/usr/bin/env python3
"""A simulated radio module with the temperature sensor behind it, on
pty-backed serial ports: COM ports of a Wine prefix, device paths for a
native program, or both.

Each --port NAME=ROLE gets a pty whose slave is linked
  - as $WINEPREFIX/dosdevices/name (lower case), a COM port under Wine
    (--prefix, by default $WINEPREFIX when no --links is given), and/or
  - as DIR/NAME (the name as given: DIR/COM5, DIR/ttyUSB0) with --links DIR,
    a device path that any program can open, no Wine prefix needed (DIR is
    made if missing).
An existing link of that name is replaced (anything that is not a link is
left alone, and the simulator does not start), and ours are removed on exit,
SIGTERM and SIGINT included. The log and the control requests name a port
in upper case, and take its name in any case.

Roles:
  module   the radio module in programming mode:
             "A"                -> "&"
             "B" channel period -> "Y"   (two raw argument bytes)
             "C" 0x01 | 0x00    -> "Y"   correction one step up | down
                                   (any other step byte -> "N")
             "D"                -> "D" + channel digit + " " + period (two
                                   characters) + nine characters of
                                   temperature, 14 bytes: "D3 10 +21.50 C"
             "E"                -> "Y"
             "R"                -> "Y", then operating mode: no answers and
                                   no reports until "restart"
           Argument bytes are taken whenever they arrive; other bytes are
           ignored. Unsolicited TemperatureReports "T+21.37 C" (plus
           --report-suffix) go out every sending period (seconds, 1 at
           start, set by "B"; 0 counts as 1); the reading drifts around
           --temperature and moves --step degrees per correction step.
  silent   a port that opens, reads and never sends anything.
A port given no role does not exist.

What the module does for the host's sake:
  - every report goes out whole, in one write;
  - a report waits until the line has been quiet for --gap ms (after any
    byte sent or received), until no answer is pending, until the host has
    taken everything sent before, and until --grace ms after the host opened
    the port; reports go out only while the host holds the port open;
  - when the host opens the port, whatever it left unread is discarded, as a
    serial driver does on open;
  - answers go out --answer-delay ms after the command's last byte (the
    answer to "A" at once, as soon as the byte is read).

Log (--log FILE, or - for stdout; stdout if none is given), one event a line,
seconds since start:
  12.345 COM5 rx 42 06 3c      bytes the host wrote
  12.347 COM5 tx 59            bytes sent to the host
  12.400 COM5 host-open 1      the host opened the port (holders now)
  12.500 COM5 host-close 0
  12.400 COM5 flush 9          unread bytes discarded when the host opened
  13.000 COM5 drop 9           bytes that did not fit into the host's queue
  13.100 COM5 mode operating   (or programming)
  14.000 COM5 vanish | restart
   0.001 - scheduling fifo     the lowest real-time priority, so that answers
                               stay as prompt as a module's on a busy machine
                               ("normal" where the system does not permit it)
   0.002 - ready control=40123 every port exists; the control port

Control: a TCP server on 127.0.0.1 (--control-port, 0 = any), its port number
written to --control-file once every port exists. One request per line, one
reply per line, "ok [...]" or "error ...". PORT is a port name, MS
milliseconds, S seconds.
  send PORT HEX          the module sends these bytes now, as they are
  garbage PORT N         the module sends N random bytes now
  nak PORT on|off        "N" instead of "Y" to B, C, E and R (nothing changes)
  silent PORT on|off     reads and sends nothing at all
  delay PORT L|* MS|off  answer delay for command letter L, or for all
  answer PORT L HEX|off  these bytes instead of the answer to letter L (the
                         command still takes effect)
  split-report PORT MS   each report as first half, pause MS, second half
                         (0: whole again)
  adapter PORT MS|off    the module's output through a USB adapter with a
                         latency timer of MS (FTDI's default: 16): each write
                         of two bytes or more reaches the host in two pieces,
                         its first half at once and the rest MS later, as when
                         the timer runs out in its middle; what the module
                         sends meanwhile comes with the rest
  zero-report PORT N|on|off   a zero byte as byte N of each report (on: 4)
  long-report PORT N     each report padded to N bytes (0: normal); still
                         one write, but the tty layer hands the host 2 KB at
                         a time, so the host may see a longer one in pieces
  flood PORT on|off      reports back to back at line rate, heedless of the
                         host (what does not fit into its queue is dropped)
  reports PORT on|off    unsolicited TemperatureReports
  period PORT S          sending period (fractions allowed)
  vanish PORT [now]      the device is gone: the pty master closes and its
                         links go. First waits (up to 1 s) until the host has
                         taken what was sent, since bytes still in the host's
                         queue are lost when the master closes; "now" does not
  restart PORT           back to programming mode; a vanished port comes back
  state PORT             mode, channel, period, correction, temperature, ...
  rx PORT                hex of every byte the host wrote so far
  take PORT COUNT MS     hex of the bytes since the last take, waiting up to
                         MS for COUNT of them
  log                    every log line so far (the last 10000), " | " apart
  ports                  NAME=tty pairs
  quit                   ends the simulator

Any control request can also be given on the command line: --do "nak COM5
on" runs at start, --do "@2.5 vanish COM5" 2.5 s after start.

Usage: module-sim.py --port COM5=module [--port COM1=silent ...]
                     [--prefix WINEPREFIX] [--links DIR]
                     [--device-group GROUP] [--device-mode OCTAL]
                     [--control-file PATH] [--log PATH]
                     [--do REQUEST ...] [options, see --help]
"""

import argparse
import grp
import os
import signal
import sys

# The package beside this file; no bytecode files left in the work tree.
sys.dont_write_bytecode = True
from modulesim.simulator import Simulator


def port_and_role(text):
    name, _, role = text.partition("=")
    # The name becomes a link's file name.
    if not name or "/" in name or name in (".", "..") or role not in ("module", "silent"):
        raise argparse.ArgumentTypeError(
            "expected NAME=module or NAME=silent, NAME a file name, got %r" % text)
    return name, role


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="A simulated radio module on pty-backed COM ports of a Wine prefix "
                    "and/or device paths in a folder.",
        epilog="The control requests and the log format are in the file's docstring.")
    parser.add_argument("--port", type=port_and_role, action="append", required=True,
                        metavar="NAME=ROLE", help="a port and its role: module or silent")
    parser.add_argument("--prefix",
                        help="the Wine prefix (default: $WINEPREFIX unless --links is given)")
    parser.add_argument("--links", metavar="DIR",
                        help="also (or only) link each port as DIR/NAME, a plain device path")
    parser.add_argument("--device-group", metavar="GROUP",
                        help="each pty's group before its links appear, as udev gives a USB "
                             "adapter's (dialout)")
    parser.add_argument("--device-mode", type=lambda text: int(text, 8), metavar="OCTAL",
                        help="each pty's mode before its links appear (660, as udev gives)")
    parser.add_argument("--control-file", help="written with the control port number when ready")
    parser.add_argument("--control-port", type=int, default=0)
    parser.add_argument("--log", action="append", help="log file, - for stdout (repeatable)")
    parser.add_argument("--do", action="append", default=[], metavar="REQUEST",
                        help='a control request at start, or "@SECONDS REQUEST" later')
    parser.add_argument("--period", type=float, default=1.0, help="sending period at start, s")
    parser.add_argument("--answer-delay", type=float, default=2.0,
                        help="ms from a command to its answer, except A (at once)")
    parser.add_argument("--gap", type=float, default=150.0,
                        help="ms of quiet line before an unsolicited report")
    parser.add_argument("--grace", type=float, default=300.0,
                        help="ms after the host opens the port before a report")
    parser.add_argument("--period-text", choices=("right", "left"), default="right",
                        help='one-digit period in a DataReport: " 5" (right) or "5 " (left)')
    parser.add_argument("--report-suffix", default="",
                        help="text behind the 8 characters of a TemperatureReport")
    parser.add_argument("--temperature", type=float, default=21.0, help="°C around which it drifts")
    parser.add_argument("--drift", type=float, default=0.03, help="°C random walk per report")
    parser.add_argument("--step", type=float, default=0.1, help="°C per correction step")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args(argv)
    if args.prefix is None and args.links is None:
        args.prefix = os.environ.get("WINEPREFIX")
    if args.links is None and not args.prefix:
        parser.error("needs --links DIR, or --prefix or WINEPREFIX naming a Wine prefix")
    if args.prefix and not os.path.isdir(os.path.join(args.prefix, "dosdevices")):
        parser.error("the Wine prefix %s has no dosdevices folder" % args.prefix)
    if args.device_group is not None:
        try:
            args.device_group = grp.getgrnam(args.device_group).gr_gid
        except KeyError:
            parser.error("no group %s" % args.device_group)
    names = [name.upper() for name, _ in args.port]
    if len(set(names)) != len(names):
        parser.error("a port is given twice")
    return args


def main(argv=None):
    args = parse_args(argv)
    sim = Simulator(args)

    def stop_on_signal(*_):
        sim.running = False
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop_on_signal)
    # The handler only sets a flag; the pipe wakes the select loop.
    os.set_blocking(sim.wake_write, False)
    signal.set_wakeup_fd(sim.wake_write)
    try:
        sim.setup()
        sim.loop()
    finally:
        sim.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
