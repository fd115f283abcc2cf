"""A server of the tests' own on 127.0.0.1: a data folder of its own, its
output in a log file there, waited for until it answers, and stopped (the
folder removed) when done with."""

import os
import shutil
import subprocess
import tempfile
import time


class LocalServer:
    def __init__(self, prefix, log_name):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.log = open(os.path.join(self.folder, log_name), "w")
        self.process = None

    def start(self, command, ready, failure, timeout=30):
        """Runs command and waits until ready() holds; stops and raises
        RuntimeError(failure()) when it ends or does not answer in time."""
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        deadline = time.monotonic() + timeout
        while not ready():
            if time.monotonic() > deadline or self.process.poll() is not None:
                message = failure()
                self.stop()
                raise RuntimeError(message)
            time.sleep(0.1)

    def output(self):
        """The end of what the server has logged."""
        self.log.flush()
        with open(self.log.name) as f:
            return f.read()[-3000:]

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, True)
