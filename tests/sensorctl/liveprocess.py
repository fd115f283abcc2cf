"""Processes that run beside a test and are read while they run: the tool
with its standard output and error in files, and mosquitto_sub printing
what reaches a broker."""

import os
import shutil
import signal
import subprocess
import time

MOSQUITTO_SUB = shutil.which("mosquitto_sub") or "mosquitto_sub"
MOSQUITTO_PUB = shutil.which("mosquitto_pub") or "mosquitto_pub"


def wait_until(predicate, timeout=10.0, what="the condition"):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %s" % what)
        time.sleep(0.02)


def lines_in(path):
    """The whole lines a file holds so far; none while it does not exist."""
    try:
        with open(path, encoding="utf-8") as text:
            return text.read().count("\n")
    except FileNotFoundError:
        return 0


class Running:
    """A process whose standard output and error go to files, read as it runs."""

    def __init__(self, test, command, folder, env=None):
        self.out_path = os.path.join(folder, "out-%d" % id(self))
        self.err_path = os.path.join(folder, "err-%d" % id(self))
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env)
        test.addCleanup(self.end)

    def out(self):
        with open(self.out_path, encoding="utf-8") as text:
            return text.read()

    def err_lines(self):
        with open(self.err_path, encoding="utf-8") as text:
            return text.read().splitlines()

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def stop(self, timeout=10):
        self.process.send_signal(signal.SIGINT)
        return self.process.wait(timeout)


class Subscriber(Running):
    """mosquitto_sub -v on a filter; subscribed once a retained probe on it
    has come (a broker hands a new subscription what it retains)."""

    def __init__(self, test, broker, filter_, probe_topic, folder):
        self.broker = broker
        self.publish(probe_topic, "probe", retain=True)
        super().__init__(test, [MOSQUITTO_SUB, "-h", "127.0.0.1", "-p", str(broker.port), "-v",
                                "-q", "1", "-t", filter_], folder)
        wait_until(lambda: (probe_topic, "probe") in self.messages(), what="the subscription")

    def publish(self, topic, payload, retain=False):
        subprocess.run([MOSQUITTO_PUB, "-h", "127.0.0.1", "-p", str(self.broker.port), "-q", "1",
                        "-t", topic, "-m", payload] + (["-r"] if retain else []), check=True, timeout=10)

    def mark(self, topic, payload):
        """Publishes a marker and waits until it is here: all before it is too."""
        self.publish(topic, payload)
        wait_until(lambda: (topic, payload) in self.messages(), what="the marker")

    def messages(self):
        return [tuple(line.split(" ", 1)) if " " in line else (line, "")
                for line in self.out().splitlines()]
