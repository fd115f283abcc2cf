"""The systemd unit of `sensorctl monitor`, as the tests check it:
`systemd-analyze verify` on a copy whose ExecStart names the binary under
test (verify wants it to exist), and the ExecStart command line itself."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile

UNIT_NAME = "sensorctl-monitor@.service"
SOURCE_UNIT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", UNIT_NAME)
INSTALLED_BINARY = "/usr/bin/sensorctl"
SYSTEMD_ANALYZE = shutil.which("systemd-analyze") or "/usr/bin/systemd-analyze"


def with_binary(text, binary):
    """The unit with ExecStart's program replaced by binary."""
    return re.sub(r"^ExecStart=" + re.escape(INSTALLED_BINARY) + " ",
                  "ExecStart=" + binary.replace("\\", "\\\\") + " ", text, flags=re.M)


def verify(text, binary, instance="gateway", man_path=None):
    """(exit code, what systemd-analyze said) for instance INSTANCE of the unit;
    with MAN_PATH, its Documentation= manual pages must be found there."""
    folder = tempfile.mkdtemp(prefix="sensorctl-unit-")
    try:
        with open(os.path.join(folder, UNIT_NAME), "w") as f:
            f.write(with_binary(text, binary))
        env = dict(os.environ, MANPATH=man_path) if man_path else None
        done = subprocess.run([SYSTEMD_ANALYZE, "verify", "--man=yes" if man_path else "--man=no",
                               UNIT_NAME.replace("@", "@" + instance)],
                              cwd=folder, capture_output=True, timeout=60, env=env)
        return done.returncode, (done.stdout + done.stderr).decode()
    finally:
        shutil.rmtree(folder, True)


def settings(text, key):
    """Every value of KEY= in the unit, in order."""
    return [line.split("=", 1)[1] for line in text.splitlines() if line.startswith(key + "=")]


def exec_start(text, binary, instance, etc):
    """ExecStart as argv for INSTANCE, with /etc/sensorctl moved to etc."""
    (line,) = settings(text, "ExecStart")
    line = line.replace("%i", instance).replace("/etc/sensorctl", etc)
    argv = shlex.split(line)
    assert argv[0] == INSTALLED_BINARY, argv
    return [binary] + argv[1:]
