"""A Debian root booted under systemd-nspawn, its systemd as PID 1, and
commands run inside it through nsenter. The container has a network of its
own (loopback only), so its broker and the simulator's control port clash
with nothing on the host. Stopping it powers it off; the folder goes with it."""

import glob
import os
import shutil
import signal
import subprocess
import time

PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # If the test itself is killed (a CTest time-out), nspawn is told as by
    # SIGTERM and powers the container off: nothing keeps running.
    import ctypes
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_until(check, timeout, what):
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("gave up waiting for " + what)
        time.sleep(0.1)


def remove_stale(folder):
    """Folders of earlier runs whose test is gone (one that was killed: its
    nspawn was told to power off as it went)."""
    for path in glob.glob(os.path.join(folder, "run-*")):
        try:
            with open("/proc/%d/cmdline" % int(path.rsplit("-", 1)[1]), "rb") as cmdline:
                if b"test_booted" in cmdline.read():
                    continue
        except (ValueError, OSError):
            pass
        shutil.rmtree(path, ignore_errors=True)


class Container:
    def __init__(self, tar, folder):
        os.makedirs(folder, exist_ok=True)
        remove_stale(folder)
        self.folder = os.path.join(folder, "run-%d" % os.getpid())
        shutil.rmtree(self.folder, ignore_errors=True)
        self.root = os.path.join(self.folder, "root")
        os.makedirs(self.root)
        self.console = open(os.path.join(self.folder, "console.log"), "wb")
        self.nspawn = None
        try:
            subprocess.run(["tar", "-C", self.root, "-xf", tar], check=True)
            self.nspawn = subprocess.Popen(
                ["systemd-nspawn", "-D", self.root, "--boot", "--register=no", "--keep-unit",
                 "--private-network", "--console=pipe", "--quiet",
                 "--machine=sensorctl-booted-%d" % os.getpid()],
                stdin=subprocess.DEVNULL, stdout=self.console, stderr=subprocess.STDOUT,
                preexec_fn=_die_with_parent)
            self.pid = wait_until(self._init_pid, 30, "the container's systemd")
            # systemctl talks to it once its private socket is there.
            wait_until(lambda: self.run("test", "-S", "/run/systemd/private", check=False)[0] == 0,
                       30, "the container's systemd to listen")
        except BaseException:
            self.stop()
            raise

    def _init_pid(self):
        if self.nspawn.poll() is not None:
            raise AssertionError("systemd-nspawn ended with %d:\n%s" % (self.nspawn.returncode, self.log()))
        path = "/proc/%d/task/%d/children" % (self.nspawn.pid, self.nspawn.pid)
        try:
            with open(path) as children:
                for pid in children.read().split():
                    with open("/proc/%s/comm" % pid) as comm:
                        if comm.read().strip() == "systemd":
                            return int(pid)
        except OSError:
            pass
        return None

    def log(self):
        with open(os.path.join(self.folder, "console.log"), errors="replace") as text:
            return text.read()[-4000:]

    def run(self, *argv, check=True, timeout=60, input=None):
        """argv run inside: (exit code, standard output, standard error)."""
        done = subprocess.run(["nsenter", "-t", str(self.pid), "-a", *argv], input=input,
                              capture_output=True, timeout=timeout)
        out, err = done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")
        if check and done.returncode != 0:
            raise AssertionError("%s: exit %d\n%s%s" % (" ".join(argv), done.returncode, out, err))
        return done.returncode, out, err

    def sh(self, script, check=True, timeout=60):
        return self.run("sh", "-c", script, check=check, timeout=timeout)[1]

    def path(self, inside):
        """The host's path of a file of the root (not of what systemd mounts
        inside, as /run)."""
        return os.path.join(self.root, inside.lstrip("/"))

    def stop(self):
        if self.nspawn is not None and self.nspawn.poll() is None:
            self.nspawn.send_signal(signal.SIGTERM)  # an orderly poweroff
            try:
                self.nspawn.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.nspawn.send_signal(signal.SIGTERM)  # a second one ends it at once
                self.nspawn.wait(timeout=10)
        self.console.close()
        shutil.rmtree(self.folder, ignore_errors=True)
