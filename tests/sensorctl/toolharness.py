"""Runs the native sensorctl against tools/module-sim.py: the simulator's
pty-backed ports are linked in a throwaway prefix folder, and the tool opens
PREFIX/dosdevices/com5 as its device path. The simulator's own harness
(tests/sim/simharness.py) starts and talks to the simulator."""

import datetime
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sim"))
from simharness import REPORT_PATTERN, Simulator, SimulatorTest  # noqa: E402,F401

SENSORCTL = os.environ.get("SENSORCTL") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build", "native", "bin", "sensorctl")

# The simulator's reports at a pace that keeps the tests short; no reports
# until asked for where a test reads the wire.
FAST_REPORTS = ("--period", "0.2", "--grace", "0", "--gap", "50")
QUIET = ("--do", "reports COM5 off")
SQLITE3 = shutil.which("sqlite3") or "sqlite3"


def unix_millis(stamp):
    """The milliseconds since 1970 of a time the tool printed (ISO 8601)."""
    return round(datetime.datetime.fromisoformat(stamp.replace("Z", "+00:00")).timestamp() * 1000)


def sqlite_lines(path, sql):
    """The lines of the sqlite3 shell's answer (columns apart by "|")."""
    # A busy wait as the monitor's own: the file is locked while it is first made.
    done = subprocess.run([SQLITE3, "-batch", "-noheader", "-separator", "|", "-cmd", ".timeout 5000", path],
                          input=sql.encode(), capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr.decode()
    return done.stdout.decode().splitlines()


class ToolTest(SimulatorTest):
    def device(self, sim, name="COM5"):
        return sim.link(name)

    def run_tool(self, *args, timeout=30, stdin=subprocess.DEVNULL):
        """sensorctl with these arguments: (exit code, stdout, stderr)."""
        done = subprocess.run([SENSORCTL, *args], stdin=stdin, capture_output=True,
                              timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")

    def tool_path(self):
        return SENSORCTL

    def run_on(self, sim, *args, port="COM5", **kwargs):
        return self.run_tool("--port", self.device(sim, port), *args, **kwargs)

    def start_tool(self, *args):
        process = subprocess.Popen([SENSORCTL, *args], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process

    def tool_for_anyone(self):
        """The command that starts sensorctl from a copy in a folder every
        user may enter: a test that runs it as another user must not depend
        on the modes of the folders the build is in (a checkout made with
        mktemp -d is its owner's alone). A cross build's launcher (a line
        "exec EMULATOR... BINARY" of the build's own making) gives the
        emulator and the binary to copy."""
        command = [os.path.abspath(SENSORCTL)]
        with open(command[0], "rb") as program:
            if program.read(2) == b"#!":
                program.seek(0)
                line = [text for text in program.read().decode().splitlines() if text.startswith("exec ")][0]
                command = shlex.split(line)[1:-1]  # without exec and "$@"
        folder = tempfile.mkdtemp(prefix="sensorctl-for-anyone-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        os.chmod(folder, 0o755)
        copy = os.path.join(folder, "sensorctl")
        shutil.copy2(command[-1], copy)
        os.chmod(copy, 0o755)
        return command[:-1] + [copy]

    def scratch(self, name):
        """A path NAME in a folder of the test's own, removed after it."""
        folder = tempfile.mkdtemp(prefix="sensorctl-scratch-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return os.path.join(folder, name)

    def json_of(self, text):
        return [json.loads(line) for line in text.splitlines() if line.strip()]

    def rx(self, sim, port="COM5"):
        """Every byte the tool wrote to the module so far."""
        return bytes.fromhex(sim.ask("rx %s" % port))
